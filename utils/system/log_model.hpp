// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The program's log model: LogModel carries one message, and Print() shows
// it on standard output as a two-row table, a header row and an "INFO" row:
//
//   Log Type   |Message
//   INFO       |Hello World
//
// The rows go through a ColumnAligner (padding 3, spaces, bars between
// cells), so the first column is as wide as its widest cell plus 3. The
// message is put in as it is: a "%" in it is plain text, a tab in it starts
// a further column, a line feed a further row, and any byte, NUL included,
// is kept.
//
// Print() returns the first write failure, or success; it never writes to
// standard error, never ends the process and never changes the model.

#ifndef LOGTABLE_UTILS_SYSTEM_LOG_MODEL_HPP_
#define LOGTABLE_UTILS_SYSTEM_LOG_MODEL_HPP_

#include <string>
#include <system_error>

#include "../config.hpp"
#include "../io/writer.hpp"

namespace logtable::system {

struct LOGTABLE_API LogModel {
  std::string Message;

  // Writes the table to the process's standard output.
  [[nodiscard]] std::error_code Print() const;
};

LOGTABLE_API LogModel NewLogModel(std::string msg);

// Print() with out in place of standard output.
[[nodiscard]] LOGTABLE_API std::error_code WriteTable(const LogModel& lm,
                                                      io::Writer& out);

}  // namespace logtable::system

#endif  // LOGTABLE_UTILS_SYSTEM_LOG_MODEL_HPP_
