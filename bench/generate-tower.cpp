// Writes a control file KVBMET.INP and a tower data file TOWER.MET of a
// chosen number of hours, for timing runs.
//
// The hours follow a plausible tower year: days 1 to 365 over and over,
// hours 1 to 24, a seasonal and a diurnal temperature cycle at 2, 10 and
// 20 m and at the surface, daily cloudiness and windiness, and winds at 2 and
// 10 m. Daytime hours with enough sun have a lapse between 2 and 10 m and are
// unstable; the rest have an inversion. Lapse and winds stay within a range
// whose heat flux is well below 400 W/m2, so a run shows no caution line
// unless --caution-every asks for some. With --calm-nights P the nights of
// the stillest P per cent of the days are calm: both winds 0, in hours that
// are stable, as calm nights are.
//
// Every value is kept as an integer number of hundredths and written from
// those digits in all three record forms, so the three forms of one data set
// hold the same decimal values and a run gives the same output whichever form
// it reads. Only +, -, *, / and a fixed pseudo-random sequence are used, so
// the files are the same bytes on every host.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// splitmix64: small, fast and the same sequence everywhere.
struct Sequence {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), from the top 53 bits.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double between(double low, double high) { return low + (high - low) * uniform(); }
};

// A half sine over t in [0, 1] (0 at both ends, 1 in the middle) by a
// rational approximation, so no library function enters the values.
double halfWave(double t) {
  if (t <= 0.0 || t >= 1.0) return 0.0;
  double p = t * (1.0 - t);
  return 16.0 * p / (5.0 - 4.0 * p);
}

// A full sine cycle over t, period 1: +1 at t = 0.25, -1 at t = 0.75.
double cycle(double t) {
  t -= static_cast<double>(static_cast<long long>(t));
  if (t < 0.0) t += 1.0;
  return t < 0.5 ? halfWave(2.0 * t) : -halfWave(2.0 * t - 1.0);
}

std::int64_t hundredths(double value) {
  return value < 0.0 ? -static_cast<std::int64_t>(-value * 100.0 + 0.5)
                     : static_cast<std::int64_t>(value * 100.0 + 0.5);
}

enum class RecordForm { Fixed, Comma, Wide };

struct Settings {
  long long hours{0};
  RecordForm form{RecordForm::Fixed};
  std::string directory{"."};
  std::uint64_t seed{20240517};
  long long cautionEvery{0};  // every k-th unstable hour made hot; 0: none
  long long calmNights{0};    // per cent of the days with calm nights
  bool crlf{true};
};

// Heights of the control file: Z0 Z1 Z2 Z3.
constexpr double kZ1 = 2.0, kZ2 = 10.0;

// The seven values of one hour, in slot order, in hundredths.
struct Hour {
  int IDAY;
  int IHOUR;
  std::int64_t V[7];  // T1 U1 T2 CARRY U2 T3 T0
};

// The state that lasts a day: cloudiness and windiness.
struct DayWeather {
  double cloud;  // 0 overcast .. 1 clear
  double wind;   // 0 calm .. 1 windy
};

struct Generator {
  Sequence random;
  DayWeather today{};
  long long unstableSoFar{0};
  long long cautionEvery{0};
  long long calmNights{0};

  Hour hour(long long index) {
    Hour h{};
    h.IDAY = static_cast<int>((index / 24) % 365) + 1;
    h.IHOUR = static_cast<int>(index % 24) + 1;
    if (h.IHOUR == 1) today = {random.between(0.25, 1.0), random.uniform()};

    // Season: +1 near day 172, -1 near day 355.
    const double summer = cycle((h.IDAY - 80.0) / 365.0);
    const double dayLength = 12.0 + 3.0 * summer;
    const double sunrise = 12.0 - dayLength / 2.0;
    const double middle = h.IHOUR - 0.5;
    const double sun = halfWave((middle - sunrise) / dayLength);
    const double heating = sun * today.cloud;
    const double night = sun > 0.0 ? 0.0 : 1.0;

    // Air at 2 m: warmest near 15 h, the swing larger on clear days.
    const double mean = 283.15 + 11.0 * summer;
    const double swing = 3.0 + 4.0 * today.cloud;
    const std::int64_t T1 =
        hundredths(mean + swing * cycle((middle - 9.0) / 24.0) + random.between(-0.3, 0.3));

    // A lapse of at least 0.10 K keeps TH2 below TH1 after rounding; an
    // inversion of at least -0.04 K keeps TH2 above TH1.
    const bool unstable = heating > 0.16;
    std::int64_t lapse;  // T1 - T2
    if (unstable) {
      lapse = hundredths(0.10 + 0.80 * heating + random.between(0.0, 0.08));
    } else {
      lapse = -hundredths(random.between(0.0, 0.2) +
                          night * (0.2 + 1.6 * (1.0 - today.cloud) * random.uniform())) +
              4;
    }
    bool hot = false;
    if (unstable) ++unstableSoFar;
    if (unstable && cautionEvery > 0 && unstableSoFar % cautionEvery == 0) {
      hot = true;
      lapse = hundredths(2.5 + random.between(0.0, 0.5));
    }
    const std::int64_t T2 = T1 - lapse;
    const std::int64_t T3 = T2 - hundredths(unstable ? 0.9 * lapse / 100.0 + 0.05
                                                     : -0.6 * (0.04 - lapse / 100.0));
    const std::int64_t T0 =
        T1 + hundredths(unstable ? 0.8 + 6.0 * heating
                                 : -(0.3 + 2.2 * night * (1.0 - today.cloud)) + 0.6 * sun);

    // Winds: stronger on windy days and in the afternoon; 10 m faster than 2 m.
    double u1 = 1.2 + 2.6 * today.wind + 0.8 * sun + random.between(-0.2, 0.2);
    if (hot) u1 = 7.0 + random.between(0.0, 1.0);
    const std::int64_t U1 = hundredths(u1);
    std::int64_t U2 = hundredths(u1 * random.between(1.18, 1.42));
    if (U2 == U1) U2 += 1;
    // Taken from the day's windiness, so the sequence and every other value
    // stay those of a run without calms.
    const bool calm = night > 0.0 && today.wind * 100.0 < static_cast<double>(calmNights);
    const std::int64_t calmU1 = calm ? 0 : U1, calmU2 = calm ? 0 : U2;

    // Relative humidity in per cent, low in the afternoon.
    const std::int64_t CARRY = hundredths(78.0 - 22.0 * cycle((middle - 9.0) / 24.0) * today.cloud +
                                          random.between(-4.0, 4.0));

    h.V[0] = T1;
    h.V[1] = calmU1;
    h.V[2] = T2;
    h.V[3] = CARRY;
    h.V[4] = calmU2;
    h.V[5] = T3;
    h.V[6] = T0;
    return h;
  }
};

// The program's test of an unstable hour, from the values as it reads them:
// each written text converted to the nearest 32-bit real, the potential
// temperatures formed in extended precision and stored as 32-bit reals.
bool isUnstable(const char* T1text, const char* T2text) {
  const long double GAMMA = 0.0098f;
  const float T1 = std::strtof(T1text, nullptr), T2 = std::strtof(T2text, nullptr);
  const float TH1 = static_cast<float>(GAMMA * static_cast<float>(kZ1) + T1);
  const float TH2 = static_cast<float>(GAMMA * static_cast<float>(kZ2) + T2);
  return TH2 < TH1;
}

// The hundredths as plain decimal text, "293.15", "-0.05".
int plainDecimal(std::int64_t value, char* out) {
  const std::int64_t magnitude = value < 0 ? -value : value;
  return std::snprintf(out, 32, "%s%lld.%02lld", value < 0 ? "-" : "",
                       static_cast<long long>(magnitude / 100),
                       static_cast<long long>(magnitude % 100));
}

// The hundredths as an exponent field of width 16 with 8 digits:
// "  0.29315000E+03".
int exponentField(std::int64_t value, char* out) {
  const std::int64_t magnitude = value < 0 ? -value : value;
  char digits[24];
  int count = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(magnitude));
  int exponent = count - 2;
  if (magnitude == 0) {
    count = 0;
    exponent = 0;
  }
  char mantissa[9];
  for (int i = 0; i < 8; ++i) mantissa[i] = i < count ? digits[i] : '0';
  mantissa[8] = '\0';
  char text[32];
  std::snprintf(text, sizeof text, "%s0.%sE%c%02d", value < 0 ? "-" : "", mantissa,
                exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return std::snprintf(out, 32, "%16s", text);
}

const char* formatLine(RecordForm form) {
  switch (form) {
    case RecordForm::Fixed: return "(2I3,7F8.2)";
    case RecordForm::Comma: return "(2I5,7F10.0)";
    case RecordForm::Wide: return "(2I5,7E16.8)";
  }
  return "";
}

const char* formName(RecordForm form) {
  switch (form) {
    case RecordForm::Fixed: return "fixed";
    case RecordForm::Comma: return "comma";
    case RecordForm::Wide: return "wide";
  }
  return "";
}

// One tower record without its line end.
int recordText(const Hour& h, RecordForm form, char* out, char texts[7][32]) {
  int n = 0;
  for (int k = 0; k < 7; ++k) plainDecimal(h.V[k], texts[k]);
  switch (form) {
    case RecordForm::Fixed:
      n += std::snprintf(out + n, 16, "%3d%3d", h.IDAY, h.IHOUR);
      for (int k = 0; k < 7; ++k) n += std::snprintf(out + n, 32, "%8s", texts[k]);
      break;
    case RecordForm::Comma:
      n += std::snprintf(out + n, 16, "%d,%d", h.IDAY, h.IHOUR);
      for (int k = 0; k < 7; ++k) n += std::snprintf(out + n, 32, ",%s", texts[k]);
      break;
    case RecordForm::Wide:
      n += std::snprintf(out + n, 16, "%5d%5d", h.IDAY, h.IHOUR);
      for (int k = 0; k < 7; ++k) n += exponentField(h.V[k], out + n);
      break;
  }
  return n;
}

[[noreturn]] void usage(const char* problem) {
  if (problem) std::fprintf(stderr, "generate-tower: %s\n", problem);
  std::fprintf(stderr,
               "usage: generate-tower --hours N [--form fixed|comma|wide] [--dir DIR]\n"
               "                      [--seed S] [--caution-every K] [--calm-nights P]\n"
               "                      [--line-end crlf|lf]\n"
               "Writes DIR/KVBMET.INP and DIR/TOWER.MET and prints a summary line.\n");
  std::exit(2);
}

long long wholeNumber(const char* text, const char* option) {
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0) {
    std::string problem = std::string("bad number for ") + option + ": " + text;
    usage(problem.c_str());
  }
  return value;
}

Settings readSettings(int argc, char** argv) {
  Settings s;
  bool haveHours = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--help" || option == "-h") usage(nullptr);
    if (i + 1 >= argc) usage("an option lacks its value");
    const char* value = argv[++i];
    if (option == "--hours") {
      s.hours = wholeNumber(value, "--hours");
      haveHours = true;
    } else if (option == "--form") {
      std::string_view v = value;
      if (v == "fixed") s.form = RecordForm::Fixed;
      else if (v == "comma") s.form = RecordForm::Comma;
      else if (v == "wide") s.form = RecordForm::Wide;
      else usage("--form is fixed, comma or wide");
    } else if (option == "--dir") {
      s.directory = value;
    } else if (option == "--seed") {
      s.seed = static_cast<std::uint64_t>(wholeNumber(value, "--seed"));
    } else if (option == "--caution-every") {
      s.cautionEvery = wholeNumber(value, "--caution-every");
    } else if (option == "--calm-nights") {
      s.calmNights = wholeNumber(value, "--calm-nights");
      if (s.calmNights > 100) usage("--calm-nights is a per cent, 0 to 100");
    } else if (option == "--line-end") {
      std::string_view v = value;
      if (v == "crlf") s.crlf = true;
      else if (v == "lf") s.crlf = false;
      else usage("--line-end is crlf or lf");
    } else {
      usage(("unknown option " + std::string(option)).c_str());
    }
  }
  if (!haveHours) usage("--hours is required");
  return s;
}

FILE* createFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "generate-tower: cannot create %s: %s\n", path.c_str(),
                 std::strerror(errno));
    std::exit(1);
  }
  return f;
}

void finish(FILE* f, const std::string& path) {
  if (std::ferror(f) || std::fclose(f) != 0) {
    std::fprintf(stderr, "generate-tower: writing %s failed\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Settings s = readSettings(argc, argv);
  const char* lineEnd = s.crlf ? "\r\n" : "\n";

  const std::string controlPath = s.directory + "/KVBMET.INP";
  FILE* control = createFile(controlPath);
  std::fprintf(control, "0.01  2.0  10.0  20.0%s1 2 3 4 5 6 7%s%s%s", lineEnd, lineEnd,
               formatLine(s.form), lineEnd);
  finish(control, controlPath);

  const std::string towerPath = s.directory + "/TOWER.MET";
  FILE* tower = createFile(towerPath);
  static char buffer[1 << 16];
  std::setvbuf(tower, buffer, _IOFBF, sizeof buffer);

  Generator generator{Sequence{s.seed}, {}, 0, s.cautionEvery, s.calmNights};
  long long unstable = 0;
  long long bytes = 0;
  char line[256];
  char texts[7][32];
  for (long long i = 0; i < s.hours; ++i) {
    const Hour h = generator.hour(i);
    int n = recordText(h, s.form, line, texts);
    if (isUnstable(texts[0], texts[2])) ++unstable;
    n += std::snprintf(line + n, 4, "%s", lineEnd);
    std::fwrite(line, 1, static_cast<std::size_t>(n), tower);
    bytes += n;
  }
  finish(tower, towerPath);

  std::printf("form=%s hours=%lld unstable=%lld fraction=%.4f bytes=%lld format=%s\n",
              formName(s.form), s.hours, unstable,
              s.hours > 0 ? static_cast<double>(unstable) / static_cast<double>(s.hours) : 0.0,
              bytes, formatLine(s.form));
  return 0;
}
