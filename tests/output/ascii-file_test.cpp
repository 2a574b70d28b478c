// TOWER.ASC written in a directory of its own: sizes, the buffer boundary,
// and what becomes of a file that existed before the run.
#include "output/ascii-file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "io/scratch-directory.h"

namespace {

class AsciiFileTest : public testing::Test {
 protected:
  static std::optional<std::string> contents() {
    std::ifstream file(AsciiOutputFile::kName, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  static void place(const std::string& bytes) {
    std::ofstream(AsciiOutputFile::kName, std::ios::binary) << bytes;
  }
  static long sizeOnDisk() {
    std::error_code missing;
    const auto size = std::filesystem::file_size(AsciiOutputFile::kName, missing);
    return missing ? -1 : static_cast<long>(size);
  }

 private:
  InScratchDirectory here_;
};

// Hour h of day 182, with values that change from line to line.
HourResult hour(int h) {
  HourResult r;
  r.IDAY = 182;
  r.IHOUR = h;
  r.CARRY = 0.5f * static_cast<float>(h);
  r.U2 = 1.25f;
  r.THB12 = 288.3f;
  r.THB03 = 287.95f;
  r.DTHDZ = -0.1152f;
  r.HO = 10.0f * static_cast<float>(h);
  return r;
}

std::string line(int h) {
  char text[80];
  std::snprintf(text, sizeof text, "%5d%5d%10.3f     1.250   288.300   287.950     -.115%10.3f\r\n",
                182, h, 0.5 * h, 10.0 * h);
  std::string s = text;
  // Values below 1 show no "0" before the point.
  if (h == 1) s.replace(10, 10, "      .500");
  if (h == 0) s.replace(10, 10, "      .000").replace(60, 10, "      .000");
  return s;
}

struct LineCountCase {
  int lines;
  std::optional<std::string> before;  // TOWER.ASC before the run, if any
};

TEST_F(AsciiFileTest, HoldsExactlyTheLinesWritten) {
  const LineCountCase cases[] = {
      {0, std::nullopt},
      {14, std::nullopt},
      {15, std::nullopt},
      {1, std::string(500, 'o') + "\r\nold tail\x1a"},
      {15, std::string(4000, 'o')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, file before: " << c.before.has_value());
    std::filesystem::remove(AsciiOutputFile::kName);
    if (c.before) place(*c.before);
    AsciiOutputFile file;
    file.connect();
    std::string expected;
    for (int h = 0; h < c.lines; ++h) {
      file.writeRecord(hour(h));
      expected += line(h);
    }
    file.close();
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(expected.size(), 72u * static_cast<unsigned>(c.lines));
  }
}

// The file lags behind the lines by up to one buffer until the closing; the
// 15th line is the first to reach the disk, and only its first 16 bytes.
TEST_F(AsciiFileTest, BuffersReachTheFileWhenFullAndOneMoreByteComes) {
  AsciiOutputFile file;
  file.connect();
  for (int h = 0; h < 14; ++h) file.writeRecord(hour(h));
  EXPECT_EQ(sizeOnDisk(), 0);
  file.writeRecord(hour(14));
  EXPECT_EQ(sizeOnDisk(), 1024);
  EXPECT_EQ(contents()->substr(1008), line(14).substr(0, 16));
  file.close();
  EXPECT_EQ(sizeOnDisk(), 1080);
}

TEST_F(AsciiFileTest, ExistingFileIsUntouchedWithoutALine) {
  const std::string before = "\x4b not a text file \x82";
  place(before);
  AsciiOutputFile file;
  file.connect();
  file.close();
  EXPECT_EQ(contents(), before);
}

// Connecting alone changes nothing; the old contents go at the first line.
TEST_F(AsciiFileTest, ExistingFileIsCutAtTheFirstLineOnly) {
  place(std::string(300, 'o'));
  AsciiOutputFile file;
  file.connect();
  EXPECT_EQ(sizeOnDisk(), 300);
  file.writeRecord(hour(3));
  EXPECT_EQ(sizeOnDisk(), 0);
  file.close();
  EXPECT_EQ(contents(), line(3));
}

TEST_F(AsciiFileTest, ConnectingADirectoryIsRefused) {
  ASSERT_TRUE(std::filesystem::create_directory(AsciiOutputFile::kName));
  AsciiOutputFile file;
  try {
    file.connect();
    ADD_FAILURE() << "no report";
  } catch (const RunReport& report) {
    EXPECT_EQ(report.code, "F6414");
    EXPECT_EQ(report.where, "OPEN(TOWER.ASC)");
  }
}

}  // namespace
