// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// logtable-align -t: column -t's layout (util-linux), byte for byte. Every
// line is a row of every column: a line's fields, then empty cells; each
// column is as wide as its widest cell over the whole table, in the
// columns a terminal shows it in; cells are padded with spaces and joined
// by the output separator, and the last column is not padded unless it is
// right-aligned. Fields are split at runs of spaces and tabs, or, with
// separators, at each of those characters (empty fields kept). Lines with
// no field are dropped unless empty_lines.
//
//   TableOptions o;
//   o.separators = ":";
//   o.right = "3";                  // a name of o.names, or a number from 1
//   std::string_view bad;
//   if (!CheckColumns(o, bad)) ...     // bad: neither a name nor a number
//   std::error_code e = WriteTable("root:x:0\n", o, out);
//
// The text is read twice, to measure and to write: memory is the widths of
// its columns, nothing per line.

#ifndef LOGTABLE_TOOLS_ALIGN_TABLE_HPP_
#define LOGTABLE_TOOLS_ALIGN_TABLE_HPP_

#include <string_view>
#include <system_error>

#include "utils/io/writer.hpp"

namespace logtable::align {

struct TableOptions {
  std::string_view separators;  // none: runs of spaces and tabs
  std::string_view output = "  ";
  std::string_view names;  // comma-separated: a header row, and names for
  std::string_view right;  // these lists of columns to right-align
  std::string_view hide;   // and to leave out
  bool empty_lines = false;
};

// Whether every column of right and hide is a name of names or a number
// from 1; if not, bad is the first that is neither.
bool CheckColumns(const TableOptions& options, std::string_view& bad);

// Writes text as a table to out. The columns of right and hide are those
// CheckColumns() found good; one that is not is std::errc::invalid_argument,
// with nothing written. Running out of memory is
// std::errc::not_enough_memory.
std::error_code WriteTable(std::string_view text, const TableOptions& options,
                           io::Writer& out);

}  // namespace logtable::align

#endif  // LOGTABLE_TOOLS_ALIGN_TABLE_HPP_
