// Format-directed input: reading the records of a unit through a prepared
// format into integer, real and character items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "format/format.h"
#include "io/input-connection.h"
#include "read/plain-word.h"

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

// The plan of a read whose format, up to the fields its items need, holds
// nothing but numeric fields of the items' kinds, moves and the modes that
// leave a field's characters as they are: the field that serves each item
// with the moves and the scale factor that precede it. Such a read needs no
// walk; every other read takes the walk, which alone meets groups, "/",
// literals, faults, reversion, blank mode BZ and the errors of a field of
// the wrong kind.
struct PlannedField {
  std::size_t element{0};           // the data field in the prepared format
  std::int32_t scaleFactor{0};      // kP in force for this field
  std::uint32_t firstMove{0};       // its moves: moves[firstMove, firstMove + moveCount)
  std::uint32_t moveCount{0};
  bool integer{false};              // an I field for an integer item, else a real field
  std::int32_t width{0};            // the field's w
  std::int32_t decimals{0};         // its d
};

struct ReadPlan {
  std::vector<PlannedField> fields;  // one per item
  std::vector<Element> moves;        // X, T, TL, TR, in the order the walk meets them
  bool withoutMoves{true};           // no field has a move before it
  std::int64_t columns{0};           // the sum of the fields' widths
  // One per field when every field, of one to eight characters, can be
  // read as a word of eight bytes within the plan's columns (see
  // readRecordAtOnce); empty otherwise.
  std::vector<plainword::ColumnField> words;
  // With words, where the kinds of the record's columns serve every field
  // (see plainword::judgeKinds): one per field, and where they lie.
  std::vector<plainword::KindsField> kinds;
  plainword::ColumnLayout layout;
  // Every field of a plan without moves can be cut from a record's first
  // columns at once, commas included (see readCommaRecordAtOnce).
  bool cutAtOnce{false};
};

// Plans the read of items of these kinds (the pointers themselves do not
// matter) through format. False when the read needs the walk.
bool planRead(const PreparedFormat& format, std::span<const FormattedItem> items, ReadPlan& plan);

// The same read as readFormatted with the same format, items and buffers:
// the same values, reports, places and records taken, following a plan that
// planRead made for this format and items of these kinds.
int readFormatted(InputConnection& unit, const PreparedFormat& format, const ReadPlan& plan,
                  std::span<const FormattedItem> items, bool endBranch,
                  FormattedReadBuffers& buffers);

// The planned read of the usual tower record, taken at once: the record
// lies whole in the unit's buffer, from its first byte, and every field of
// the plan's columns is in the plain form of one word (blanks, perhaps a
// minus, digits with at most one point), so no comma, CR or LF stands among
// them. The read is then the planned read, with its values, place, record
// counted and bytes left, without a cursor or per-field steps; it returns
// true. Otherwise it changes nothing and returns false, and the planned
// read takes the record. A watcher, the console and plans without words
// always take the planned read.
bool readRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                      std::span<const FormattedItem> items, FormattedReadBuffers& buffers);

// The planned read of a tower record whose fields commas end, taken at
// once: the record lies whole in the unit's buffer, from its first byte,
// with a comma among its first plainword::kKindColumns columns; its fields
// are cut within those columns as the planned read cuts them (each at its
// width, at a comma, which goes with it, or at the end of the record's
// data, after which the fields find no characters); and every field so
// cut is, after its leading blanks, at most eight characters in the plain
// form of one word (perhaps a minus, then digits with at most one point;
// an integer field may be empty). The read is then the planned read, with
// its values, place, record counted and bytes left; it returns true.
// Otherwise it changes nothing and returns false, and the planned read
// takes the record. A watcher, the console and plans without cutAtOnce
// always take the planned read.
bool readCommaRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                           std::span<const FormattedItem> items, FormattedReadBuffers& buffers);

// The fixed format A80 through which the format line is read.
const PreparedFormat& fixedFormatA80();
