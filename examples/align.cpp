// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// align: aligns the tab-separated columns of its standard input on its
// standard output, as the library's ColumnAligner does for a terminal.
//
//   align [--terminal] [--escapes] [--right=COLS] [--padding=N] [--bars]
//
//   --terminal     measure cells in the columns a terminal shows them in
//   --escapes      colours, styles and links take no room
//   --right=COLS   right-align the columns named, 1-based, as "1,3", a
//                  line's last cell too
//   --padding=N    N spaces after each column's widest cell (default 2)
//   --bars         a "|" between the cells of a line
//
// With --terminal and the padding of 2 it prints a table whose lines all
// have as many tabs as `column -t -s $'\t'` does (util-linux).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tools/align/arguments.hpp"
#include "utils/io/buffered_writer.hpp"
#include "utils/io/stdout.hpp"
#include "utils/text/column_aligner.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using logtable::align::ParseColumns;
using logtable::align::ParseNumber;
using logtable::text::AlignerSettings;

// The settings the arguments ask for; false, with a word on standard
// error, for an argument it does not know.
bool ParseArguments(int argc, char** argv, AlignerSettings& settings) {
  settings.padding = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    bool ok = true;
    if (arg == "--terminal") {
      settings.width = logtable::text::CellWidth::kTerminal;
    } else if (arg == "--escapes") {
      settings.escapes = true;
    } else if (arg == "--bars") {
      settings.bars = true;
    } else if (arg.starts_with("--right=")) {
      ok = ParseColumns(arg.substr(8), settings.right_columns);
      settings.right_trailing = true;  // a last column too, as column -R
    } else if (arg.starts_with("--padding=")) {
      ok = ParseNumber(arg.substr(10), 1 << 20, settings.padding);
    } else {
      ok = false;
    }
    if (!ok) {
      (void)std::fprintf(stderr,
                         "align: %s: not an option this takes\n"
                         "usage: align [--terminal] [--escapes] [--right=COLS] "
                         "[--padding=N] [--bars]\n",
                         argv[i]);
      return false;
    }
  }
  return true;
}

// Standard input into the aligner, then out: false when reading or
// writing fails.
bool AlignInput(const AlignerSettings& settings) {
#ifdef _WIN32
  (void)_setmode(_fileno(stdin), _O_BINARY);  // bytes as they are
#endif
  logtable::io::StdoutWriter out(
      logtable::io::StdoutWriter::Signals::kForLifetime);
  logtable::io::BufferedWriter buffered(out);
  logtable::text::ColumnAligner aligner(buffered, settings);
  static char chunk[64 << 10];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
    if (aligner.Write(std::string_view(chunk, n)).error) return false;
  }
  return std::ferror(stdin) == 0 && !aligner.Flush() && !buffered.Flush();
}

}  // namespace

int main(int argc, char** argv) {
  AlignerSettings settings;
  if (!ParseArguments(argc, argv, settings)) return 2;
  return AlignInput(settings) ? 0 : 1;
}
