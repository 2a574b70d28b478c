// The SVG drawing of HO and DTHDZ.
#include "dump/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "dump/csv.h"
#include "dump/years.h"

namespace {

// Builds the drawing as one string and returns it, without touching a file. drawSvg gives each
// hour a place in days through daysOf, fixes one Axis for both panels and then calls drawPanel for
// each, so an hour lies at the same x in both. drawPanel scales its own vertical range, takes
// round grid values from ticksFor, and shows the records as a line or, when there are many, as a
// band. Markup is appended in painting order, so what comes later in the string covers what came
// before.
constexpr double kWidth = 960, kHeight = 680;
constexpr double kLeft = 90, kRight = 30;
constexpr double kPanelHeight = 240;
// This is 960 - 90 - 30 = 840, so kColumns is 840 as well. Keep it a whole number: the band in
// drawPanel takes each column to be exactly one pixel wide.
constexpr double kPlotWidth = kWidth - kLeft - kRight;
// One pixel column per record at most; beyond that a record would share its
// column with others and a line through them would only blacken it.
constexpr std::size_t kColumns = static_cast<std::size_t>(kPlotWidth);
constexpr float kCautionHO = 400.0f;
constexpr int kTicksWanted = 6;

// The decimal sign follows the C locale. Under a locale with a decimal comma, the "x,y" pairs of
// the point lists would fall apart.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Text from outside the drawing (the file name) made safe for XML.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters have no place in an XML text, and a file name
        // need not be UTF-8.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) out += '?';
        else out.push_back(c);
    }
  }
  return out;
}

// Rounded ticks: a step of 1, 2 or 5 times a power of ten giving about
// kTicksWanted ticks over [low, high], each shown with the decimals the
// step needs.
struct Ticks {
  double first{0}, step{1};
  int decimals{0};
  std::vector<double> values;
};

Ticks ticksFor(double low, double high) {
  Ticks t;
  const double raw = (high - low) / kTicksWanted;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / magnitude;
  t.step = (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * magnitude;
  // The small addition stops a logarithm that comes out a hair under a whole number, as may happen
  // for a step of 0.01, from costing a needless decimal.
  t.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(t.step) + 1e-9)));
  // Starts at the first multiple of the step inside the range. The slack at both ends keeps a tick
  // that rounding pushes just past an edge, and a value that is almost zero becomes 0 so that it
  // is not shown as "-0.00".
  for (double v = std::ceil(low / t.step - 1e-9) * t.step; v <= high + t.step * 1e-9;
       v += t.step)
    t.values.push_back(std::fabs(v) < t.step * 1e-9 ? 0.0 : v);
  return t;
}

std::string tickText(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct Panel {
  std::string_view label;
  // The same number picks the field's bit in the masks of unknown fields, see Hours::known.
  int field;  // index in towerflux::kOutputFieldNames
  double top;
  float reference;  // a horizontal line drawn where it falls inside
  bool keepReference;  // the axis stretches to show it in any case
  std::string_view referenceLabel;
};

// The hours of a file, with which of their fields the file shows.
struct Hours {
  // Only a reference, so the contents must outlive this object.
  const towerflux::OutputContents& contents;
  std::size_t size() const { return contents.hours.size(); }
  bool empty() const { return contents.hours.empty(); }
  const towerflux::OutputHour& operator[](std::size_t k) const { return contents.hours[k]; }
  // The shift binds tighter than the &, so this reads bit number field of the record's mask: for
  // field 7, a mask of 0x80 means not known. An empty list means that everything is known.
  bool known(std::size_t k, int field) const {
    return contents.unknown.empty() || (contents.unknown[k] >> field & 1u) == 0;
  }
};

// Every index other than 7 gives DTHDZ, so a panel for another field needs its own case here.
float valueOf(const towerflux::OutputHour& h, int field) { return field == 7 ? h.HO : h.DTHDZ; }

// The place of each hour on the axis of days.
std::vector<double> daysOf(const Hours& hours) {
  std::vector<double> days;
  days.reserve(hours.size());
  YearCount count;
  for (const towerflux::OutputHour& h : hours.contents.hours) {
    count.next(h.IDAY);
    days.push_back(count.daysBefore + h.IDAY + (h.IHOUR - 1) / 24.0);
  }
  return days;
}

struct Axis {
  double low, high;
  // Needs high to differ from low. On an axis from 1 to 11, the value 6 with from 90 and length
  // 840 lands at 90 + 5/10 * 840 = 510.
  double map(double v, double from, double length) const {
    return from + (v - low) / (high - low) * length;
  }
};

// Returns one complete group element. Each of the three ways out must append the marks last and
// close the group.
std::string drawPanel(const Panel& panel, const Hours& hours,
                      const std::vector<double>& days, const Axis& x) {
  // The range starts inside out, so low <= high holds afterwards only if some value was taken in.
  // Unknown and non-finite values stay out, as a single infinity would leave no usable scale.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (std::size_t k = 0; k < hours.size(); ++k) {
    float v = valueOf(hours[k], panel.field);
    if (hours.known(k, panel.field) && std::isfinite(v)) {
      low = std::min(low, static_cast<double>(v));
      high = std::max(high, static_cast<double>(v));
    }
  }
  const bool anyValue = low <= high;
  if (!anyValue) low = high = 0;
  if (panel.keepReference) {
    low = std::min(low, static_cast<double>(panel.reference));
    high = std::max(high, static_cast<double>(panel.reference));
  }
  // A flat range would make y divide by zero and leave ticksFor without a step. Values that are
  // all 250 get 225 to 275 here, and the margin makes that 222.5 to 277.5; a range at 0 widens to
  // -1 and 1 first.
  if (high - low < 1e-30) {
    const double half = std::max(1.0, std::fabs(high) * 0.1);
    low -= half;
    high += half;
  }
  const double margin = (high - low) * 0.05;
  low -= margin;
  high += margin;
  const double bottom = panel.top + kPanelHeight;
  // SVG counts y downwards, so low lands on the bottom edge and high on panel.top.
  auto y = [&](double v) { return bottom - (v - low) / (high - low) * kPanelHeight; };

  std::string out = "<g class=\"panel\" data-field=\"" +
                    std::string(towerflux::kOutputFieldNames[panel.field]) + "\">\n";
  out += "<text x=\"" + number(kLeft) + "\" y=\"" + number(panel.top - 8) +
         "\" font-size=\"14\">" + std::string(panel.label) + "</text>\n";
  const Ticks ticks = ticksFor(low, high);
  for (double v : ticks.values) {
    const double at = y(v);
    out += "<line class=\"grid\" x1=\"" + number(kLeft) + "\" y1=\"" + number(at) + "\" x2=\"" +
           number(kLeft + kPlotWidth) + "\" y2=\"" + number(at) +
           "\" stroke=\"#ddd\" stroke-width=\"1\"/>\n";
    out += "<text class=\"tick\" x=\"" + number(kLeft - 6) + "\" y=\"" + number(at + 4) +
           "\" font-size=\"11\" text-anchor=\"end\">" + tickText(v, ticks.decimals) + "</text>\n";
  }
  // The same call on the same axis gives drawSvg its day numbers, which is why they stand under
  // these lines. Change both together.
  const Ticks dayTicks = ticksFor(x.low, x.high);
  for (double d : dayTicks.values) {
    const double at = x.map(d, kLeft, kPlotWidth);
    out += "<line class=\"grid\" x1=\"" + number(at) + "\" y1=\"" + number(panel.top) +
           "\" x2=\"" + number(at) + "\" y2=\"" + number(bottom) +
           "\" stroke=\"#eee\" stroke-width=\"1\"/>\n";
  }
  out += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(panel.top) + "\" width=\"" +
         number(kPlotWidth) + "\" height=\"" + number(kPanelHeight) +
         "\" fill=\"none\" stroke=\"#888\"/>\n";
  // The reference line goes over the data, so that a dense band cannot
  // hide it.
  std::string marks;
  const double reference = panel.reference;
  // low and high include the margin, so a reference just beyond the data still gets its line:
  // values from 100 to 390 stretch the axis to 404.5, and 400 is drawn.
  if (reference >= low && reference <= high) {
    const double ref = y(reference);
    marks += "<line class=\"reference\" x1=\"" + number(kLeft) + "\" y1=\"" + number(ref) +
           "\" x2=\"" + number(kLeft + kPlotWidth) + "\" y2=\"" + number(ref) +
           "\" stroke=\"#c00\" stroke-dasharray=\"6 4\"/>\n";
    // The white stroke is painted under the letters and keeps them readable where they cross the
    // data.
    marks += "<text x=\"" + number(kLeft + kPlotWidth - 4) + "\" y=\"" + number(ref - 4) +
           "\" font-size=\"11\" text-anchor=\"end\" fill=\"#c00\" stroke=\"white\" "
             "stroke-width=\"3\" paint-order=\"stroke\">" +
             std::string(panel.referenceLabel) + "</text>\n";
  } else if (anyValue) {
    // Asked for only when there is a value, since without one there is nothing to lie above or
    // below.
    marks += "<text class=\"note\" x=\"" + number(kLeft + kPlotWidth) + "\" y=\"" +
           number(panel.top - 8) + "\" font-size=\"11\" text-anchor=\"end\" fill=\"#c00\">" +
           std::string(panel.referenceLabel) + (reference > high ? " lies above" : " lies below") +
           " every value shown</text>\n";
  }
  if (hours.empty()) {
    out += "<text class=\"note\" x=\"" + number(kLeft + kPlotWidth / 2) + "\" y=\"" +
           number(panel.top + kPanelHeight * 0.3) +
           "\" font-size=\"14\" text-anchor=\"middle\" fill=\"#888\">no records</text>\n";
    return out + marks + "</g>\n";
  }

  const std::string field(towerflux::kOutputFieldNames[panel.field]);
  // From 841 records on, the panel shows a band. A year of 8760 hours puts about ten records into
  // each column.
  if (hours.size() > kColumns) {
    // The lowest and highest value that falls into each pixel column.
    std::vector<double> lows(kColumns, std::numeric_limits<double>::infinity());
    // A column whose low stays above its high has received no value. It is skipped below, and the
    // band runs straight across it.
    std::vector<double> highs(kColumns, -std::numeric_limits<double>::infinity());
    for (std::size_t k = 0; k < hours.size(); ++k) {
      const float v = valueOf(hours[k], panel.field);
      if (!hours.known(k, panel.field) || !std::isfinite(v)) continue;
      const double at = x.map(days[k], 0, static_cast<double>(kColumns));
      // The index is held within 0 to 839, so rounding at either end of the axis cannot reach
      // outside the two vectors. The lower limit comes before the cast, because a negative number
      // has no valid unsigned value.
      const auto column =
          std::min(kColumns - 1, static_cast<std::size_t>(std::max(0.0, std::floor(at))));
      lows[column] = std::min(lows[column], static_cast<double>(v));
      highs[column] = std::max(highs[column], static_cast<double>(v));
    }
    std::string upper, lower;
    for (std::size_t c = 0; c < kColumns; ++c) {
      if (lows[c] > highs[c]) continue;
      const std::string at = number(kLeft + static_cast<double>(c) + 0.5);
      // The upper edge is appended from left to right and the lower one put in front of itself, so
      // it reads from right to left. Joined, they run once round the band instead of crossing it.
      upper += (upper.empty() ? "" : " ") + at + "," + number(y(highs[c]));
      lower = at + "," + number(y(lows[c])) + (lower.empty() ? "" : " ") + lower;
    }
    out += "<polygon class=\"band\" data-field=\"" + field +
           "\" fill=\"#036\" fill-opacity=\"0.55\" stroke=\"#036\" stroke-width=\"0.6\" "
           "points=\"" + upper + (lower.empty() ? "" : " ") + lower + "\"/>\n";
    return out + marks + "</g>\n";
  }
  std::string points;
  for (std::size_t k = 0; k < hours.size(); ++k) {
    float v = valueOf(hours[k], panel.field);
    double py;
    // Values without a height are pinned to an edge rather than left out, which keeps one point
    // for every record.
    if (!hours.known(k, panel.field) || std::isnan(v) || v == INFINITY) py = panel.top;
    else if (v == -INFINITY) py = bottom;
    else py = y(v);
    if (k > 0) points.push_back(' ');
    points += number(x.map(days[k], kLeft, kPlotWidth)) + "," + number(py);
  }
  out += "<polyline class=\"series\" data-field=\"" + field +
         "\" fill=\"none\" stroke=\"#036\" stroke-width=\"1.5\" points=\"" + points + "\"/>\n";
  // A single record would be a line of no length: it gets a dot.
  if (hours.size() == 1) {
    // With one record, points is a single "x,y" pair, and its two halves are the centre of the
    // dot.
    const std::size_t comma = points.find(',');
    out += "<circle class=\"point\" cx=\"" + points.substr(0, comma) + "\" cy=\"" +
           points.substr(comma + 1) + "\" r=\"3\" fill=\"#036\"/>\n";
  }
  return out + marks + "</g>\n";
}

}  // namespace

std::string drawSvg(const towerflux::OutputContents& contents, std::string_view title) {
  const Hours hours{contents};
  // The first panel spans 70 to 310 and the second 380 to 620, which leaves room for the labels 8
  // above each top and for the axis texts at 638 and 656 within the height of 680. The numbers 7
  // and 6 must fit both valueOf and kOutputFieldNames.
  const Panel panels[] = {
      {"HO (W/m\u00B2)", 7, 70, kCautionHO, false, "400 W/m\u00B2"},
      {"DTHDZ (K/m)", 6, 380, 0.0f, true, "0 K/m"},
  };
  const std::vector<double> days = daysOf(hours);
  Axis x{0, 1};
  if (!days.empty()) {
    // The extremes are searched for, as nothing here makes the days rise from record to record.
    // The added 1/24 gives the last hour its own width.
    x.low = *std::min_element(days.begin(), days.end());
    x.high = *std::max_element(days.begin(), days.end()) + 1 / 24.0;
  }
  // Less than a day of hours stands in the middle of a day's width.
  if (x.high - x.low < 1) {
    // A single record at day 10, hour 13 spans 10.5 to 10.542, so the axis runs from about 10.02
    // to 11.02.
    const double middle = (x.low + x.high) / 2;
    x = {middle - 0.5, middle + 0.5};
  }

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" +
         number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) +
         "\" font-family=\"sans-serif\">\n";
  out += "<title>" + escaped(title) + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out += "<text x=\"" + number(kLeft) + "\" y=\"28\" font-size=\"16\">" + escaped(title) + ", " +
         std::to_string(hours.size()) + (hours.size() == 1 ? " record" : " records") +
         "</text>\n";
  for (const Panel& panel : panels) out += drawPanel(panel, hours, days, x);
  // Measured from the second panel, the lowest one. A panel added below it would need this line
  // and kHeight changed.
  const double axis = panels[1].top + kPanelHeight + 18;
  out += "<g class=\"x-axis\">\n";
  const Ticks dayTicks = ticksFor(x.low, x.high);
  for (double d : dayTicks.values)
    out += "<text class=\"tick\" x=\"" + number(x.map(d, kLeft, kPlotWidth)) + "\" y=\"" +
           number(axis) + "\" font-size=\"11\" text-anchor=\"middle\">" +
           tickText(d, dayTicks.decimals) + "</text>\n";
  out += "<text x=\"" + number(kLeft + kPlotWidth / 2) + "\" y=\"" + number(axis + 18) +
         "\" font-size=\"12\" text-anchor=\"middle\">day (IDAY + (IHOUR - 1)/24, counted on "
         "into the next year)</text>\n";
  out += "</g>\n</svg>\n";
  return out;
}
