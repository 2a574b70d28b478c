// The caution line on the console: its 79 characters behind the blank
// control character.
#include "flux/caution.h"

#include <gtest/gtest.h>

#include <string>

#include "io/captured-output.h"

namespace {

struct CautionCase {
  std::int32_t IDAY;
  std::int32_t IHOUR;
  float HO;
  // When true, the expected bytes begin with a carriage return and line feed that end the open
  // line first.
  bool lineOpen;
  const char* bytes;
};

// Numbers that outgrow their fields turn to asterisks: day 1000 needs four places of three, hour
// 100 three of two, and 1234567.8 with three decimals eleven of ten. 400.0001 fits and rounds to
// 400.000.
const CautionCase kCautionCases[] = {
    {182, 14, 456.789f, false,
     "CAUTION:  HO > 400 W/M^2 ON DAY 182 HOUR 14HO =    456.789  CHECK TEMPERATURES."},
    {182, 14, 456.789f, true,
     "\r\nCAUTION:  HO > 400 W/M^2 ON DAY 182 HOUR 14HO =    456.789  CHECK TEMPERATURES."},
    {5, 7, 1234567.8f, true,
     "\r\nCAUTION:  HO > 400 W/M^2 ON DAY   5 HOUR  7HO = **********  CHECK TEMPERATURES."},
    {1000, 100, 400.0001f, false,
     "CAUTION:  HO > 400 W/M^2 ON DAY *** HOUR **HO =    400.000  CHECK TEMPERATURES."},
};

TEST(Caution, LineOnTheConsole) {
  for (const auto& c : kCautionCases) {
    SCOPED_TRACE(testing::Message() << c.IDAY << " " << c.IHOUR << " " << c.HO);
    CapturedOutput out;
    Console console;
    connectConsoleOutput(console.output);
    console.output.handle = out.handle();
    console.output.lineOpen = c.lineOpen;
    HourResult result;
    result.IDAY = c.IDAY;
    result.IHOUR = c.IHOUR;
    result.HO = c.HO;
    writeCaution(console, result);
    EXPECT_EQ(out.bytes(), c.bytes);
    // The caution ends without a line break, so the line stays open whether or not it was open
    // before.
    EXPECT_TRUE(console.output.lineOpen);
  }
}

}  // namespace
