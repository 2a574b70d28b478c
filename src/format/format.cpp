// Preparing a format text: one pass over its characters into elements.
#include "format/format.h"

#include <array>

namespace {

// Outside 0 to 255, the values peek() returns for characters, so no byte of the text is mistaken
// for the end.
constexpr int kEndOfText = -1;
constexpr std::int64_t kLargestNumber = 2147483647;

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Parses one text. A method that returns false has already appended the Fault element, so its
// callers just return and the Fault stays last.
class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  PreparedFormat run() {
    // An empty or blank text also lands here, since kEndOfText is not "(". Whatever follows the
    // matching ")" is never looked at.
    if (peek() != '(') {
      fault(IoError::FormatLeftParenthesis);
    } else {
      ++at_;
      list();
    }
    return std::move(format_);
  }

 private:
  // The next character that counts, upper-cased: blanks and tabs are
  // passed over everywhere outside literals.
  int peek() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    if (at_ == text_.size()) return kEndOfText;
    // Without the cast, a byte of 0xFF would come out as -1 where char is signed and read as
    // kEndOfText.
    int c = static_cast<unsigned char>(text_[at_]);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return c;
  }

  // A break found at the character examined now.
  void fault(IoError code) { faultAt(code, at_); }

  // A break found at the character at, for breaks seen only once the
  // character has been passed.
  void faultAt(IoError code, std::size_t at) {
    Element e;
    e.edit = Edit::Fault;
    e.faultCode = code;
    e.textStart = static_cast<std::uint32_t>(at);
    format_.elements.push_back(e);
  }

  void add(Edit edit, std::int32_t width = 0) {
    Element e;
    e.edit = edit;
    e.width = width;
    format_.elements.push_back(e);
  }

  // Digits with blanks among them; the caller has seen the first digit.
  bool number(std::int32_t& value) {
    std::int64_t n = 0;
    while (isDigit(peek())) {
      n = n * 10 + (text_[at_] - '0');
      ++at_;
      // Checked after each digit: n is at most 2147483647 before the next one, so n * 10 + 9
      // cannot overflow 64 bits and the cast below loses nothing.
      if (n > kLargestNumber) {
        faultAt(IoError::FormatIntegerOutOfRange, at_ - 1);
        return false;
      }
    }
    value = static_cast<std::int32_t>(n);
    return true;
  }

  // A number that the notation requires at this place.
  bool requiredNumber(std::int32_t& value) {
    if (!isDigit(peek())) {
      fault(IoError::FormatIntegerExpected);
      return false;
    }
    return number(value);
  }

  void list() {
    int depth = 0;  // groups open inside the outer parentheses
    bool afterComma = false;
    for (;;) {
      int c = peek();
      if (c == kEndOfText) return fault(IoError::FormatEndUnexpected);
      if (c == ',') {
        // Commas are optional, and only one directly after another is refused: "(I5,,I3)" breaks
        // at the second, while "(I5 I3)" gives two fields.
        if (afterComma) return fault(IoError::FormatCharacterUnexpected);
        ++at_;
        afterComma = true;
        continue;
      }
      afterComma = false;
      if (c == ')') {
        ++at_;
        if (depth == 0) return finish();
        --depth;
        // Runs before the Close is added, so size() is the index the Close is about to get. In
        // "(I5,2(F6.2,1X))" the Open is element 1 and its close becomes 4.
        format_.elements[openAt_[static_cast<std::size_t>(depth)]].close =
            static_cast<std::uint32_t>(format_.elements.size());
        add(Edit::Close);
        continue;
      }
      if (!element(c, depth)) return;
    }
  }

  void finish() {
    add(Edit::End);
    // With no inner group, reversion is still 0 and the whole format is searched. In "(I5,(1X))"
    // it is 1, and no data field follows, so canRevert stays false; otherwise a walk with items
    // left would revert forever.
    for (std::size_t i = format_.reversion; i < format_.elements.size(); ++i)
      if (isDataField(format_.elements[i].edit)) format_.canRevert = true;
  }

  bool group(std::int32_t repeat, int& depth) {
    // The limit protects openAt_ here and the equally sized group array of the walk, which does
    // not check depth again.
    if (depth == kDeepestGroup) {
      fault(IoError::FormatNestingLimit);
      return false;
    }
    ++at_;
    // The last group opened directly inside the outer parentheses is where
    // the format reverts to.
    if (depth == 0) format_.reversion = format_.elements.size();
    openAt_[static_cast<std::size_t>(depth)] = format_.elements.size();
    ++depth;
    add(Edit::Open);
    format_.elements.back().repeat = repeat;
    return true;
  }

  // c comes from peek() and still stands at at_. Digits and "(" are left for number() and group()
  // to pass; other characters are passed here, which is why later faults about c itself point at
  // at_ - 1.
  bool element(int c, int& depth) {
    if (isDigit(c)) {
      std::int32_t n = 0;
      if (!number(n)) return false;
      return numbered(n, depth);
    }
    if (c == '+' || c == '-') {
      ++at_;
      std::int32_t n = 0;
      if (!requiredNumber(n)) return false;
      // A sign is accepted only before a scale factor: "-2P" gives Scale with width -2, while
      // "-2X" is a break.
      if (peek() != 'P') {
        fault(IoError::FormatPositiveInteger);
        return false;
      }
      ++at_;
      add(Edit::Scale, c == '-' ? -n : n);
      return true;
    }
    if (c == '(') return group(1, depth);
    ++at_;
    switch (c) {
      case 'I': case 'F': case 'E': case 'D': case 'G': case 'L': case 'A': case 'Z':
        return dataField(c, 1);
      case 'X': case 'H': case 'P':
        faultAt(IoError::FormatCountExpected, at_ - 1);
        return false;
      case 'T': {
        Edit edit = Edit::T;
        int next = peek();
        if (next == 'L' || next == 'R') {
          ++at_;
          edit = next == 'L' ? Edit::TL : Edit::TR;
        }
        std::int32_t n = 0;
        if (!requiredNumber(n)) return false;
        add(edit, n);
        return true;
      }
      case '/':
        add(Edit::Slash);
        return true;
      case ':':
        add(Edit::Colon);
        return true;
      case 'S': {
        int next = peek();
        // Any other letter stays unread and begins the next element, so S alone becomes SS.
        if (next == 'P' || next == 'S') ++at_;
        add(next == 'P' ? Edit::SP : Edit::SS);
        return true;
      }
      case 'B': {
        int next = peek();
        if (next != 'N' && next != 'Z') {
          fault(IoError::FormatBlankControl);
          return false;
        }
        ++at_;
        add(next == 'N' ? Edit::BN : Edit::BZ);
        return true;
      }
      case '$':
        add(Edit::Dollar);
        return true;
      case '\\':
        add(Edit::Backslash);
        return true;
      case '\'':
        return quotedLiteral();
      default:
        faultAt(IoError::FormatCharacterUnexpected, at_ - 1);
        return false;
    }
  }

  // What follows a number that is not the number of a field's width.
  bool numbered(std::int32_t n, int& depth) {
    int c = peek();
    // Tested before the zero check because 0P is valid and sets the scale factor back to 0,
    // whereas a zero count is refused elsewhere.
    if (c == 'P') {
      ++at_;
      add(Edit::Scale, n);
      return true;
    }
    if (n == 0) {
      fault(IoError::FormatPositiveInteger);
      return false;
    }
    // The number is a repeat count for fields and groups, but a width for X: "3X" is one element
    // that moves 3 columns.
    switch (c) {
      case 'I': case 'F': case 'E': case 'D': case 'G': case 'L': case 'A': case 'Z':
        ++at_;
        return dataField(c, n);
      case 'X':
        ++at_;
        add(Edit::X, n);
        return true;
      case 'H':
        ++at_;
        return countedLiteral(n);
      case '(':
        return group(n, depth);
      default:
        fault(IoError::FormatRepeatNotAllowed);
        return false;
    }
  }

  bool dataField(int letter, std::int32_t repeat) {
    Element e;
    e.edit = letter == 'I'   ? Edit::I
             : letter == 'F' ? Edit::F
             : letter == 'E' ? Edit::E
             : letter == 'D' ? Edit::D
             : letter == 'G' ? Edit::G
             : letter == 'L' ? Edit::L
             : letter == 'A' ? Edit::A
                             : Edit::Z;
    e.repeat = repeat;
    if (e.edit == Edit::A || e.edit == Edit::Z) {
      if (isDigit(peek())) {
        if (!number(e.width)) return false;
        e.widthGiven = true;
      }
    } else {
      if (!requiredNumber(e.width)) return false;
      e.widthGiven = true;
      if (e.edit == Edit::I) {
        if (peek() == '.') {
          ++at_;
          if (!requiredNumber(e.digits)) return false;
          if (e.digits > e.width) {
            fault(IoError::FormatDigitsExceedWidth);
            return false;
          }
          e.digitsGiven = true;
        }
      } else if (e.edit != Edit::L) {
        if (peek() != '.') {
          fault(IoError::FormatPointExpected);
          return false;
        }
        ++at_;
        if (!requiredNumber(e.digits)) return false;
        // After F or D an E starts a new field, so "F8.3E10.2" is two fields. In "E8.3E10.2" the
        // second E is taken as the exponent part with 10 digits, and the "." after it is a break.
        if ((e.edit == Edit::E || e.edit == Edit::G) && peek() == 'E') {
          ++at_;
          if (!requiredNumber(e.exponent)) return false;
          e.exponentGiven = true;
        }
      }
    }
    // Added only once complete, so a field that breaks midway leaves just its Fault.
    format_.elements.push_back(e);
    return true;
  }

  void addLiteral(std::size_t start) {
    Element e;
    e.edit = Edit::Literal;
    e.textStart = static_cast<std::uint32_t>(start);
    e.textLength = static_cast<std::uint32_t>(format_.text.size() - start);
    format_.elements.push_back(e);
  }

  // nH: the n characters right after the H, blanks included.
  bool countedLiteral(std::int32_t n) {
    // Comparing with what remains avoids adding n to at_; at_ never exceeds the size, so the
    // subtraction cannot wrap.
    if (text_.size() - at_ < static_cast<std::size_t>(n)) {
      fault(IoError::FormatEndUnexpected);
      return false;
    }
    std::size_t start = format_.text.size();
    // Copied straight from the text without peek(), which would drop blanks and change case.
    format_.text.append(text_.substr(at_, static_cast<std::size_t>(n)));
    at_ += static_cast<std::size_t>(n);
    addLiteral(start);
    return true;
  }

  // 'text', with '' for one apostrophe; the opening one is passed already.
  bool quotedLiteral() {
    std::size_t start = format_.text.size();
    for (;;) {
      if (at_ == text_.size()) {
        // Drops the characters of the unfinished literal, so the text holds those of complete
        // literals only.
        format_.text.resize(start);
        fault(IoError::FormatEndUnexpected);
        return false;
      }
      char c = text_[at_++];
      if (c == '\'') {
        // The next character is read directly: 'a''b' is one literal, a'b, but a blank between the
        // two apostrophes makes two literals.
        if (at_ == text_.size() || text_[at_] != '\'') break;
        ++at_;
      }
      format_.text.push_back(c);
    }
    addLiteral(start);
    return true;
  }

  std::string_view text_;
  std::size_t at_{0};
  PreparedFormat format_;
  std::array<std::size_t, kDeepestGroup> openAt_{};  // the "(" of each open group
};

}  // namespace

PreparedFormat prepareFormat(std::string_view text) { return FormatParser(text).run(); }

// The view points into format.text and is valid only while that string lives unchanged. A Fault's
// textStart is an offset into the format text instead, so it must not be passed here.
std::string_view literalText(const PreparedFormat& format, const Element& literal) {
  return std::string_view(format.text).substr(literal.textStart, literal.textLength);
}
