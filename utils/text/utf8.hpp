// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// UTF-8 decoding that never fails and never skips a byte.
//
// Decode() reads one code point from the front of a byte string. A
// well-formed sequence (RFC 3629: no overlong forms, no encoded surrogates,
// nothing above U+10FFFF, nothing cut off) yields its code point and length;
// any other byte yields kInvalid and a length of 1, so every byte of the
// input belongs to exactly one step.

#ifndef LOGTABLE_UTILS_TEXT_UTF8_HPP_
#define LOGTABLE_UTILS_TEXT_UTF8_HPP_

#include <cstddef>
#include <string_view>

#include "../config.hpp"

namespace logtable::text {

inline constexpr char32_t kInvalid = 0xFFFFFFFF;

struct Decoded {
  char32_t code_point;  // kInvalid for a byte outside a well-formed sequence
  std::size_t length;   // bytes read: 1 to 4; 0 only for empty input
};

LOGTABLE_API Decoded Decode(std::string_view bytes);

// The number of characters in bytes: one for each well-formed sequence and
// one for each byte outside one.
LOGTABLE_API std::size_t CountCharacters(std::string_view bytes);

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_UTF8_HPP_
