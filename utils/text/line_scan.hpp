// The aligner's one line scanner: where a line ends and how many tabs it
// has, and where a cell's tab is. Internal to the aligner.
//
// Each function has a plain form, the obvious loop over memchr, and may
// have a fast twin beside it; LOGTABLE_FAST_PATHS=OFF (CMake) builds the
// plain forms alone, and the tests run in both modes, so each twin is
// checked against the other's results.

#ifndef LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_
#define LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace logtable::text::scan {

struct Line {
  std::size_t end;   // where its line feed is, or the text's size
  std::size_t tabs;  // how many tabs come before that
};

namespace plain {

// The line of s that begins at from.
inline Line ScanLine(std::string_view s, std::size_t from) {
  const char* begin = s.data() + from;
  const auto* lf =
      static_cast<const char*>(std::memchr(begin, '\n', s.size() - from));
  const char* end = lf != nullptr ? lf : s.data() + s.size();
  return {static_cast<std::size_t>(end - s.data()),
          static_cast<std::size_t>(std::count(begin, end, '\t'))};
}

// Where the first tab of s is; s holds one.
inline std::size_t FindTab(std::string_view s) {
  return static_cast<std::size_t>(
      static_cast<const char*>(std::memchr(s.data(), '\t', s.size())) -
      s.data());
}

}  // namespace plain

using plain::FindTab;
using plain::ScanLine;

}  // namespace logtable::text::scan

#endif  // LOGTABLE_UTILS_TEXT_LINE_SCAN_HPP_
