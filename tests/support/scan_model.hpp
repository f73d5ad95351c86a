// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The obvious byte loop of the aligner's scanner (utils/text/line_scan.hpp),
// for its tests to hold both kernels' scanners to: each stop found by
// looking at one byte after the other, its characters counted by
// CountInline().

#ifndef LOGTABLE_TESTS_SUPPORT_SCAN_MODEL_HPP_
#define LOGTABLE_TESTS_SUPPORT_SCAN_MODEL_HPP_

#include <cstddef>
#include <string_view>

#include "utils/text/line_scan.hpp"
#include "utils/text/slice.hpp"

namespace logtable_test {

using logtable::text::Slice;
using logtable::text::scan::CountInline;
using logtable::text::scan::Rest;
using logtable::text::scan::Stop;
using logtable::text::scan::UntabbedTo;

class ScanModel {
 public:
  explicit ScanModel(std::string_view s) : s_(s) {}
  Stop NextStop(std::size_t from) {
    std::size_t i = from;
    while (i < s_.size() && s_[i] != '\t' && s_[i] != '\n') ++i;
    return {i, i < s_.size() && s_[i] == '\t', CountInline(Slice(s_, from, i))};
  }

  // The lines from `from`, a line's start, that hold no tab and end: where
  // they end; ends() is where the last line that ends does.
  template <class Ends>
  std::size_t Untabbed(std::size_t from, Ends ends) const {
    return UntabbedTo(s_, from, s_.find('\t', from), ends);
  }

  // Whether a line feed is at `from` or after it; ends() is where the last
  // line that ends does.
  template <class Ends>
  bool LineFeedFrom(std::size_t from, Ends ends) const {
    return from < ends();
  }

  // Where the last line that ends does: after the last line feed, or at 0
  // when there is none.
  std::size_t LinesEnd() const {
    const std::size_t lf = s_.rfind('\n');
    return lf == std::string_view::npos ? 0 : lf + 1;
  }

  Rest RestOfLine(std::size_t from) const {
    std::size_t tabs = 0;
    std::size_t i = from;
    for (; i < s_.size() && s_[i] != '\n'; ++i) {
      if (s_[i] == '\t') ++tabs;
    }
    return {i, tabs};
  }

  std::size_t TabsOfLine(std::size_t from) const {
    return RestOfLine(from).tabs;
  }

 private:
  std::string_view s_;
};

}  // namespace logtable_test

#endif  // LOGTABLE_TESTS_SUPPORT_SCAN_MODEL_HPP_
