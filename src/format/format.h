// The prepared format: the elements of a format text in order, ready for the
// format walk of input and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/report.h"

enum class Edit {
  // Data fields: each serves one item per repeat.
  I, F, E, D, G, L, A, Z,
  // Groups: the "(" carries the repeat count, the ")" sends the walk back.
  Open, Close,
  // Positioning and records.
  X, T, TL, TR, Slash, Colon,
  // Modes: kP, blank control, sign control (S alone is SS), no line advance.
  Scale, BN, BZ, SS, SP, Dollar, Backslash,
  // nH and apostrophe literals; their characters are in PreparedFormat::text.
  Literal,
  // The final ")"; reaching it reverts the format or ends the walk.
  End,
  // A break of the notation; the walk raises faultCode when it gets here.
  Fault,
};

struct Element {
  Edit edit{Edit::End};
  std::int32_t repeat{1};    // data fields and groups
  std::int32_t width{0};     // w of a data field; n of X, T, TL, TR; k of kP
  std::int32_t digits{0};    // d of F, E, D, G; m of Iw.m
  std::int32_t exponent{0};  // e of Ew.dEe and Gw.dEe
  bool widthGiven{false};    // A and Z may stand without a width
  bool digitsGiven{false};   // Iw.m rather than Iw
  bool exponentGiven{false}; // Ew.dEe rather than Ew.d
  std::uint32_t textStart{0};   // literal: its characters in PreparedFormat::text;
                                // fault: where in the format text the break was found
  std::uint32_t textLength{0};
  std::uint32_t close{0};    // Open of a complete group: where its Close stands
  IoError faultCode{IoError::None};  // set only for Edit::Fault
};

// Groups nest at most this deep inside the outer parentheses.
constexpr int kDeepestGroup = 16;

// The last element is always End or Fault, so a walk never runs off the end.
struct PreparedFormat {
  std::vector<Element> elements;
  std::string text;            // the characters of every literal, one after another
  std::size_t reversion{0};    // where the walk goes on when the format reverts
  bool canRevert{false};       // a data field stands between reversion and End
};

// Prepares a format text. Never fails: where the notation breaks, a Fault
// element with its error (one that isFormatFault names) ends the elements, and the
// elements before it stay usable.
PreparedFormat prepareFormat(std::string_view text);

// The characters of a Literal element.
std::string_view literalText(const PreparedFormat& format, const Element& literal);

// I, F, E, D, G, L, A or Z.
constexpr bool isDataField(Edit edit) { return edit <= Edit::Z; }

// The fields that may serve an item, by the item's kind. A and Z take the
// item's bytes, whatever its kind, and serve input only.
constexpr bool isIntegerField(Edit edit) { return edit == Edit::I; }
constexpr bool isRealField(Edit edit) {
  return edit == Edit::F || edit == Edit::E || edit == Edit::D || edit == Edit::G;
}
constexpr bool isBytesField(Edit edit) { return edit == Edit::A || edit == Edit::Z; }

// X, T, TL, TR: they change only where the next field starts.
constexpr bool isMove(Edit edit) { return edit >= Edit::X && edit <= Edit::TR; }
// kP, BN, BZ, SS, SP, "$", "\": they set a mode of the statement.
constexpr bool isModeControl(Edit edit) { return edit >= Edit::Scale && edit <= Edit::Backslash; }
