// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// What the operating-system side of the tests does the same on every
// platform; the rest is os_posix.cpp's or os_windows.cpp's.

#include "tests/support/os.hpp"

#include <filesystem>

namespace logtable_test {

RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& args, Sink sink) {
  const TempFolder folder;  // removed with what the run left in it
  const std::filesystem::path cwd = folder.path() / "cwd";
  std::filesystem::create_directory(cwd);
  RunResult r = RunIn(program, args, sink, folder.path(), cwd);
  r.left_files = !std::filesystem::is_empty(cwd);
  return r;
}

}  // namespace logtable_test
