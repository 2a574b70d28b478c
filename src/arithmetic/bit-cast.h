// The bits of a value taken as a value of another type of the same size.
#pragma once

#include <cstring>
#include <type_traits>

// What std::bit_cast gives, from the standard library every compiler of the
// program has: a copy of the object's bytes. Optimizing compilers make it
// one register move. It is not usable in a constant expression; constants
// that need the bits of a real are written as their patterns.
template <typename To, typename From>
[[nodiscard]] inline To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bitCast needs types of the same size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                "bitCast copies bytes");
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}
