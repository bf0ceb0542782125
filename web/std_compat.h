// Included first in every file of the browser build: emscripten 3.1.6's libc++ lacks
// std::bit_cast, so the compiler's builtin stands in for it.
#pragma once

#include <version>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
