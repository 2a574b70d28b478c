// Format-directed output over the shared format walk.
#include "write/write-formatted.h"

#include <string>

#include "format/format-walk.h"
#include "io/report.h"
#include "write/edit-output.h"

namespace {

// One WRITE, then gone: what the walk meets between fields goes into the
// unit's current record.
class FormattedWrite final : public FormatSink {
 public:
  explicit FormattedWrite(OutputConnection& unit) : unit_(unit) {}

  bool literal(std::string_view text) override {
    appendText(unit_, text);
    return true;
  }
  bool slash() override {
    nextRecord();
    return true;
  }
  // Output moves only to the right: the columns passed over owe blanks.
  bool move(const Element& move) override {
    if ((move.edit == Edit::X || move.edit == Edit::TR) && move.width > 0)
      appendBlanks(unit_, static_cast<std::size_t>(move.width));
    return true;
  }
  bool revert() override {
    nextRecord();
    return true;
  }
  void fault(IoError code) override { raiseIoFailure(code, StatementKind::Write, unit_.name); }

  void field(const Element& field, const OutputItem& item) {
    const auto* integer = std::get_if<std::int32_t>(&item);
    if (integer ? !isIntegerField(field.edit) : !isRealField(field.edit)) noField(item);
    // E, D and G are accepted for reals; this system's formats never use
    // them, and they are laid out as F.
    const std::size_t width = field.width > 0 ? static_cast<std::size_t>(field.width) : 0;
    if (char* room = reserveField(unit_, width)) {
      // The usual case: the whole field, blanks and all, edited in place.
      if (integer) {
        editIntegerField(*integer, field.width, room);
      } else {
        editFixedField(std::get<float>(item), field.width, field.digits, room);
      }
      return;
    }
    // Fields of this system are at most ten wide; a wider one edits into
    // storage of its own.
    char small[64];
    std::string large;
    char* text = small;
    if (width > sizeof small) {
      large.resize(width);
      text = large.data();
    }
    std::size_t length = integer ? editIntegerText(*integer, field.width, text)
                                 : editFixedText(std::get<float>(item), field.width,
                                                 field.digits, text);
    appendField(unit_, std::string_view(text, length), width);
  }

  // An item that meets no field, or one of another kind.
  [[noreturn]] void noField(const OutputItem& item) {
    raiseIoFailure(std::holds_alternative<std::int32_t>(item) ? IoError::IntegerFieldExpected
                                                              : IoError::RealFieldExpected,
                   StatementKind::Write, unit_.name);
  }

  void nextRecord() {
    endRecord(unit_);
    startRecord(unit_);
  }

 private:
  OutputConnection& unit_;
};

}  // namespace

void writeFormatted(OutputConnection& unit, const PreparedFormat& format,
                    std::span<const OutputItem> items) {
  unit.statement = StatementKind::Write;
  startRecord(unit);
  FormattedWrite write(unit);
  WalkState walk = startWalk();
  for (const OutputItem& item : items) {
    WalkStep step = nextField(format, walk, write);
    if (step.stop == WalkStop::NoField) write.noField(item);
    if (step.stop != WalkStop::Field) return;
    write.field(*step.field, item);
  }
  finishWalk(format, walk, write);
  endRecord(unit);
}

const PreparedFormat& cautionFormat() {
  static const PreparedFormat format = prepareFormat(
      "(1X,'CAUTION:  HO > 400 W/M^2 ON DAY ',I3,' HOUR ',I2,'HO = ',F10.3,"
      "'  CHECK TEMPERATURES.')");
  return format;
}

const PreparedFormat& hourlyLineFormat() {
  static const PreparedFormat format = prepareFormat("(2I5,6F10.3)");
  return format;
}

void writeHourlyLine(OutputConnection& unit, std::int32_t IDAY, std::int32_t IHOUR,
                     std::span<const float, 6> values) {
  unit.statement = StatementKind::Write;
  startRecord(unit);
  // The line and its CR LF are edited where the buffer keeps them, or, for
  // the line that meets the end of the buffer, aside and then placed as one
  // text: a full buffer is still written only when a further byte needs
  // room, so the blocks written are those of the field-by-field placing.
  constexpr std::size_t kLine = 72;
  char aside[kLine];
  char* room = reserveField(unit, kLine);
  char* line = room ? room : aside;
  editHourlyLine(IDAY, IHOUR, values, line);
  line[70] = '\r';
  line[71] = '\n';
  if (!room) appendText(unit, std::string_view(aside, sizeof aside));
  startRecord(unit);
}
