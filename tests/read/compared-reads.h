// The planned and walked reads of one file side by side: what a read that
// follows a plan must give in every respect, the walked read's values,
// reports, the place a report names, the records counted and the bytes left.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.h"
#include "io/report.h"
#include "io/scratch-input.h"
#include "read/planned-read.h"
#include "read/read-formatted.h"

// What a read leaves in a value it does not reach.
inline constexpr float kUntouched = -99.0f;

struct ComparedRead {
  int status{0};
  std::string code;
  std::string message;
  std::array<std::uint32_t, 9> bits{};
  ReadPlace place;
  std::int64_t records{0};
};

// Reads the file record by record (at most `reads` reads), all through one
// prepared format and one set of buffers, planned or walked; the bytes left
// in the file come last.
inline std::vector<ComparedRead> readCompared(std::string_view format, std::string_view file, int MAXC,
                                       bool planned, std::string& rest, int reads = 5) {
  ScratchInput data(file, ScratchInput::As::TextFile, "TOWER.MET");
  InputConnection& unit = data.unit;
  const PreparedFormat prepared = prepareFormat(format);
  FormattedReadBuffers buffers;
  std::vector<ComparedRead> compared;
  std::int32_t IDAY = -1, IHOUR = -1;
  std::array<float, 7> V;
  V.fill(kUntouched);
  std::vector<FormattedItem> items{&IDAY, &IHOUR};
  for (int p = 0; p < MAXC; ++p) items.push_back(&V[static_cast<std::size_t>(p)]);
  ReadPlan plan;
  if (planned && !planRead(prepared, items, plan)) return compared;
  for (int r = 0; r < reads; ++r) {
    ComparedRead& read = compared.emplace_back();
    try {
      read.status = planned ? readFormatted(unit, prepared, plan, items, true, buffers)
                            : readFormatted(unit, prepared, items, true, buffers);
    } catch (const RunReport& report) {
      read.code = report.code;
      read.message = report.where + " " + report.message;
    }
    read.bits[0] = static_cast<std::uint32_t>(IDAY);
    read.bits[1] = static_cast<std::uint32_t>(IHOUR);
    for (std::size_t p = 0; p < 7; ++p) read.bits[2 + p] = std::bit_cast<std::uint32_t>(V[p]);
    read.place = buffers.place;
    read.records = unit.records;
    if (read.status != 0 || !read.code.empty()) break;
  }
  rest.clear();
  for (int c; (c = nextByte(unit)) != kEndOfFile;) rest += static_cast<char>(c);
  return compared;
}

// Returns whether the format was planned for MAXC values.
inline bool expectPlannedEqualsWalked(std::string_view format, std::string_view file, int MAXC,
                               int reads = 5) {
  SCOPED_TRACE(std::string(format) + " | MAXC " + std::to_string(MAXC) + " | " +
               std::string(file.substr(0, 400)));
  std::string walkedRest, plannedRest;
  const std::vector<ComparedRead> walked =
      readCompared(format, file, MAXC, false, walkedRest, reads);
  const std::vector<ComparedRead> planned =
      readCompared(format, file, MAXC, true, plannedRest, reads);
  if (planned.empty()) return false;
  EXPECT_EQ(planned.size(), walked.size());
  for (std::size_t r = 0; r < planned.size() && r < walked.size(); ++r) {
    SCOPED_TRACE("read " + std::to_string(r + 1));
    EXPECT_EQ(planned[r].status, walked[r].status);
    EXPECT_EQ(planned[r].code, walked[r].code);
    EXPECT_EQ(planned[r].message, walked[r].message);
    EXPECT_EQ(planned[r].bits, walked[r].bits);
    EXPECT_EQ(planned[r].place.item, walked[r].place.item);
    EXPECT_EQ(planned[r].place.inRecord, walked[r].place.inRecord);
    EXPECT_EQ(planned[r].place.firstColumn, walked[r].place.firstColumn);
    EXPECT_EQ(planned[r].place.lastColumn, walked[r].place.lastColumn);
    EXPECT_EQ(planned[r].records, walked[r].records);
  }
  EXPECT_EQ(plannedRest, walkedRest);
  return true;
}
