// Short texts for prepared elements, as the format and walk tests list them:
// "I3", "F6.2", "2X", "TL4", "-2P", "'abc'", "(", "fault 6988".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/format.h"

// Turns one prepared element back into format notation. The switch returns at once for the
// controls, literals and faults; the data edits leave it and are built from a letter and the
// numbers they carry. The format serves only to find a literal's text.
inline std::string describeElement(const PreparedFormat& format, const Element& e) {
  auto number = [](std::int32_t n) { return std::to_string(n); };
  switch (e.edit) {
    case Edit::Open: return "(";
    case Edit::Close: return ")";
    case Edit::X: return number(e.width) + "X";
    case Edit::T: return "T" + number(e.width);
    case Edit::TL: return "TL" + number(e.width);
    case Edit::TR: return "TR" + number(e.width);
    case Edit::Slash: return "/";
    case Edit::Colon: return ":";
    case Edit::Scale: return number(e.width) + "P";
    case Edit::BN: return "BN";
    case Edit::BZ: return "BZ";
    case Edit::SS: return "SS";
    case Edit::SP: return "SP";
    case Edit::Dollar: return "$";
    case Edit::Backslash: return "\\";
    case Edit::Literal: return "'" + std::string(literalText(format, e)) + "'";
    case Edit::End: return "end";
    case Edit::Fault: return "fault " + number(static_cast<std::int32_t>(e.faultCode));
    default: break;
  }
  // The enum value is the index, so the eight data edits must hold the values 0 to 7 in this
  // letter order.
  static constexpr std::string_view kLetters = "IFEDGLAZ";
  std::string s(1, kLetters[static_cast<std::size_t>(e.edit)]);
  if (e.widthGiven) s += number(e.width);
  if (e.edit == Edit::I && e.digitsGiven) s += "." + number(e.digits);
  // These four print their digits even when 0, as in F0.0.
  if (e.edit == Edit::F || e.edit == Edit::E || e.edit == Edit::D || e.edit == Edit::G)
    s += "." + number(e.digits);
  if (e.exponentGiven) s += "E" + number(e.exponent);
  return s;
}
