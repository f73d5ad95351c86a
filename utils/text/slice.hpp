// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Slice(s, from, to): the bytes of s from `from` up to `to`, both within s.
// std::string_view::substr() checks its position and throws, which brings
// the exception machinery into every loop that cuts text; these positions
// are known to lie in s, and debug builds check them. Internal.

#ifndef LOGTABLE_UTILS_TEXT_SLICE_HPP_
#define LOGTABLE_UTILS_TEXT_SLICE_HPP_

#include <cassert>
#include <cstddef>
#include <string_view>

namespace logtable::text {

inline std::string_view Slice(std::string_view s, std::size_t from,
                              std::size_t to) {
  assert(from <= to && to <= s.size() && "a slice outside its text");
  return {s.data() + from, to - from};
}

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_SLICE_HPP_
