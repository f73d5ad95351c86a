// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// What logtable-align reads and where it reports: a file named on its
// command line or its standard input, read as bytes, and its standard
// error. The implementation is per platform: input_posix.cpp or
// input_windows.cpp.
//
//   std::error_code e;
//   align::Input in = align::Input::Open("table.tsv", e);
//   char chunk[65536];
//   for (align::ReadResult r; (r = in.Read(chunk)).size > 0;) { ... }
//
// Failures are values: a file that cannot be opened or read (a directory
// included) gives the operating system's error, whose message() is what
// the tool prints after the file's name.

#ifndef LOGTABLE_TOOLS_ALIGN_INPUT_HPP_
#define LOGTABLE_TOOLS_ALIGN_INPUT_HPP_

#include <cstddef>
#include <span>
#include <string_view>
#include <system_error>

namespace logtable::align {

struct [[nodiscard]] ReadResult {
  std::size_t size = 0;  // 0 at the end, or with error
  std::error_code error;
};

class Input {
 public:
  // Standard input, as the process received it: never closed.
  static Input Standard();
  // The file at path; an Input that reads nothing, with e set, when it
  // cannot be opened.
  static Input Open(const char* path, std::error_code& e);

  // Made where it is returned (a prvalue): never moved or copied.
  Input(Input&&) = delete;
  Input& operator=(Input&&) = delete;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  // Up to into.size() bytes, after an interrupted call too.
  ReadResult Read(std::span<char> into) const;

 private:
  Input(int fd, bool owned) : fd_(fd), owned_(owned) {}
  int fd_;
  bool owned_;
};

// Writes message to standard error, whole, as far as it can; what fails
// there has nowhere to be told.
void WriteToStandardError(std::string_view message);

}  // namespace logtable::align

#endif  // LOGTABLE_TOOLS_ALIGN_INPUT_HPP_
