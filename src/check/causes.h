// The likely causes that the text of an input file shows: line ends, marks
// and separators that the program reads otherwise than their writer meant.
#pragma once

#include <cstdint>
#include <string_view>

// The line ends of a file as the program reads them: a record ends at LF
// alone, and a CR ends only the data of its record, so lines that end with
// CR alone, as old Mac tools write them, all fall into one record. Fed the
// file's bytes in pieces, in order.
class LineEndScan {
 public:
  void feed(std::string_view bytes);

  // The records the program reads: one per LF, and one for a last line
  // without LF that holds data (a run of Ctrl-Z and NUL bytes ending the
  // file is none).
  std::int64_t records() const { return lineFeeds_ + (lastLineHoldsData_ ? 1 : 0); }
  // CRs followed by another byte than LF; a CR that ends the file is
  // followed by the LF the program supplies.
  std::int64_t loneCRs() const { return loneCRs_; }
  // The line (counted by LFs, from 1) and the column of the first such CR.
  std::int64_t firstLine() const { return firstLine_; }
  std::int64_t firstColumn() const { return firstColumn_; }

 private:
  std::int64_t lineFeeds_{0};
  std::int64_t loneCRs_{0};
  std::int64_t firstLine_{0}, firstColumn_{0};
  std::int64_t column_{0};  // of the last byte seen in its line
  bool afterCR_{false};
  bool lastLineHoldsData_{false};
};

inline bool startsWithByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF");
}

// The column (from 1) of a #, ! or ; with which a record begins after
// blanks, as comment lines do; 0 when it does not.
std::int64_t commentColumn(std::string_view record);

// The first number of a record written with a decimal comma ("297,83"):
// digits, one comma and digits, with an optional sign, standing between
// blanks, tabs, semicolons or the record's ends. Comma-separated values
// never stand so: their commas have no blank on either side of the number
// they close, or a blank after the comma.
struct NumberText {
  std::int64_t column{0};  // from 1; 0 when there is none
  std::string_view text;
};
NumberText decimalComma(std::string_view record);

// The column (from 1) of the first tab of a record, or 0.
std::int64_t tabColumn(std::string_view record);
