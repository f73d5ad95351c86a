// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// logtable-align's two steps: Parse() reads the command line into Options,
// or answers --help and --version, or reports a usage error; Align() reads
// each file named, or standard input, into one ColumnAligner over standard
// output, and reports what fails on standard error as coreutils' tools
// do ("logtable-align: FILE: No such file or directory", "logtable-align:
// write error: No space left on device").
//
//   Options options;
//   if (int status = Parse(argc, argv, options); status >= 0) return status;
//   return Align(options);
//
// Exit status: 0, or 1 when a file could not be read (the others are still
// aligned), the output could not be written, or memory ran out; 2 for a
// usage error. A reader that goes away (EPIPE) ends the output quietly,
// with status 1.

#ifndef LOGTABLE_TOOLS_ALIGN_ALIGN_HPP_
#define LOGTABLE_TOOLS_ALIGN_ALIGN_HPP_

#include "tools/align/table.hpp"
#include "utils/text/column_aligner.hpp"

namespace logtable::align {

struct Options {
  text::AlignerSettings settings;
  bool table = false;  // -t: column -t's layout
  TableOptions table_options;
  // The files, in order: none for standard input, which "-" names too.
  char** files = nullptr;
  int count = 0;
};

// -1 when options holds what to do; else the exit status, with the help,
// the version or the usage error written. The files are moved to the
// front of argv's arguments, which options then points to.
int Parse(int argc, char** argv, Options& options);

// The exit status.
int Align(const Options& options);

}  // namespace logtable::align

#endif  // LOGTABLE_TOOLS_ALIGN_ALIGN_HPP_
