// The SVG drawing of HO and DTHDZ.
#include "dump/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dump/csv.h"

namespace {

constexpr double kWidth = 960, kHeight = 660;
constexpr double kLeft = 90, kRight = 30;
constexpr double kPanelHeight = 240;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr float kCautionHO = 400.0f;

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

struct Panel {
  std::string_view label;
  int field;          // index in kFieldNames
  double top;
  float reference;    // a horizontal line always in view
  std::string_view referenceLabel;
};

float valueOf(const DumpedHour& h, int field) {
  return field == 7 ? h.hour.HO : h.hour.DTHDZ;
}

double recordX(std::size_t k, std::size_t count) {
  if (count <= 1) return kLeft + kPlotWidth / 2;
  return kLeft + kPlotWidth * static_cast<double>(k) / static_cast<double>(count - 1);
}

std::string drawPanel(const Panel& panel, std::span<const DumpedHour> hours) {
  double low = std::min(0.0, static_cast<double>(panel.reference));
  double high = std::max(0.0, static_cast<double>(panel.reference));
  for (const DumpedHour& h : hours) {
    float v = valueOf(h, panel.field);
    if (h.known(panel.field) && std::isfinite(v)) {
      low = std::min(low, static_cast<double>(v));
      high = std::max(high, static_cast<double>(v));
    }
  }
  if (high - low < 1e-30) high = low + 1;
  const double margin = (high - low) * 0.05;
  low -= margin;
  high += margin;
  const double bottom = panel.top + kPanelHeight;
  auto y = [&](double v) { return bottom - (v - low) / (high - low) * kPanelHeight; };

  std::string out;
  out += "<g class=\"panel\">\n";
  out += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(panel.top) + "\" width=\"" +
         number(kPlotWidth) + "\" height=\"" + number(kPanelHeight) +
         "\" fill=\"none\" stroke=\"#888\"/>\n";
  out += "<text x=\"" + number(kLeft) + "\" y=\"" + number(panel.top - 8) +
         "\" font-size=\"14\">" + std::string(panel.label) + "</text>\n";
  out += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(panel.top + 12) +
         "\" font-size=\"11\" text-anchor=\"end\">" + shortestReal(static_cast<float>(high)) +
         "</text>\n";
  out += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(bottom) +
         "\" font-size=\"11\" text-anchor=\"end\">" + shortestReal(static_cast<float>(low)) +
         "</text>\n";
  const double ref = y(panel.reference);
  out += "<line class=\"reference\" x1=\"" + number(kLeft) + "\" y1=\"" + number(ref) +
         "\" x2=\"" + number(kLeft + kPlotWidth) + "\" y2=\"" + number(ref) +
         "\" stroke=\"#c00\" stroke-dasharray=\"6 4\"/>\n";
  out += "<text x=\"" + number(kLeft + kPlotWidth - 4) + "\" y=\"" + number(ref - 4) +
         "\" font-size=\"11\" text-anchor=\"end\" fill=\"#c00\">" + std::string(panel.referenceLabel) +
         "</text>\n";
  out += "<polyline class=\"series\" data-field=\"" + std::string(kFieldNames[panel.field]) +
         "\" fill=\"none\" stroke=\"#036\" stroke-width=\"1.5\" points=\"";
  for (std::size_t k = 0; k < hours.size(); ++k) {
    float v = valueOf(hours[k], panel.field);
    double py;
    if (!hours[k].known(panel.field) || std::isnan(v) || v == INFINITY) py = panel.top;
    else if (v == -INFINITY) py = bottom;
    else py = y(v);
    if (k > 0) out.push_back(' ');
    out += number(recordX(k, hours.size())) + "," + number(py);
  }
  out += "\"/>\n</g>\n";
  return out;
}

}  // namespace

std::string drawSvg(std::span<const DumpedHour> hours, std::string_view title) {
  const Panel panels[] = {
      {"HO (W/m\u00B2)", 7, 60, kCautionHO, "400 W/m\u00B2"},
      {"DTHDZ (K/m)", 6, 370, 0.0f, "0 K/m"},
  };
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" +
         number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) +
         "\" font-family=\"sans-serif\">\n";
  out += "<title>" + escaped(title) + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out += "<text x=\"" + number(kLeft) + "\" y=\"28\" font-size=\"16\">" + escaped(title) +
         "</text>\n";
  for (const Panel& panel : panels) out += drawPanel(panel, hours);
  const double axis = panels[1].top + kPanelHeight + 18;
  out += "<text x=\"" + number(kLeft) + "\" y=\"" + number(axis) + "\" font-size=\"11\">1</text>\n";
  out += "<text x=\"" + number(kLeft + kPlotWidth) + "\" y=\"" + number(axis) +
         "\" font-size=\"11\" text-anchor=\"end\">" + std::to_string(hours.size()) + "</text>\n";
  out += "<text x=\"" + number(kLeft + kPlotWidth / 2) + "\" y=\"" + number(axis + 16) +
         "\" font-size=\"12\" text-anchor=\"middle\">record number</text>\n";
  out += "</svg>\n";
  return out;
}
