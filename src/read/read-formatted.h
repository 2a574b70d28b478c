// Format-directed input: reading the records of a unit through a prepared
// format into integer, real and character items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "format/format.h"
#include "io/input-connection.h"

using FormattedItem = std::variant<std::int32_t*, float*, std::span<char>>;

// Where a read stands: the item it serves and the columns of that item's
// field. The read only keeps it up to date; it tells a user where a record
// broke once a report has ended the read.
struct ReadPlace {
  std::size_t item{0};          // the item being served, from 0
  bool inRecord{false};         // the record buffer holds the record being read
  std::int64_t firstColumn{0};  // the field's first column, from 1; 0 before it is taken
  std::int64_t lastColumn{0};   // its last column; below firstColumn when it had no characters
};

// Told of each item once its field has been read, with the record it was
// read from: for tools that look at the fields the program reads. The
// program itself sets none.
class FieldWatcher {
 public:
  virtual void fieldRead(const ReadPlace& place, const Element& field,
                         std::string_view record) = 0;

 protected:
  ~FieldWatcher() = default;
};

// The storage of one read that a caller may keep from read to read, so that
// reading a record allocates nothing once the buffers have grown to fit.
struct FormattedReadBuffers {
  std::string record;  // the data of the current record, up to its CR or LF
  std::string field;   // a numeric field once its blanks are removed or made zeros
  ReadPlace place;
  FieldWatcher* watcher{nullptr};
};

// Reads the items in order, starting at the record where the unit stands and
// ending at the start of the record after the last one the read touched.
// Records and fields are taken through the input cursor: a record whole
// when something first needs it, so that moves to the left find its
// characters again.
//
// Returns 0, or -1 when endBranch is set and the end of the file was met (the
// items read before keep their new values). Every failure ends the run:
// F6501 for the end of the file without endBranch, the format's faults when
// the walk reaches them, F6509, F6205 to F6207, F6510 and the text errors of
// the integer and real fields, naming READ and the unit.
//
// A comma ends a numeric field wherever it stands, also after a move to the
// left.
int readFormatted(InputConnection& unit, const PreparedFormat& format,
                  std::span<const FormattedItem> items, bool endBranch,
                  FormattedReadBuffers& buffers);

int readFormatted(InputConnection& unit, const PreparedFormat& format,
                  std::span<const FormattedItem> items, bool endBranch);

// The fixed format A80 through which the format line is read.
const PreparedFormat& fixedFormatA80();
