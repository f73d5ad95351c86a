// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// stdout_table --text: writes a 4 MiB tab-separated table (4 columns of
// words of 1 to 9 letters, 175,000-odd lines) to standard output.
// stdout_table FILE [--unbuffered]: reads such a table from FILE and writes
// it aligned to standard output through a ColumnAligner over StdoutWriter,
// gathered by a BufferedWriter of 64 KiB or, with --unbuffered, one
// write(2) per piece. bench/column.sh times it against
// `column -t -s TAB -o '|'`, whose output is the same.
// stdout_table FILE --copy: reads FILE and writes it as it is, copied by
// memcpy into a buffer of 64 KiB and written a buffer at a time: the floor
// bench/floor.sh measures the aligner against.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "utils/io/buffered_writer.hpp"
#include "utils/io/stdout.hpp"
#include "utils/text/column_aligner.hpp"

namespace {

std::string Table() {
  std::string text;
  std::uint32_t state = 12345;
  while (text.size() < (4u << 20)) {
    for (int column = 0; column < 4; ++column) {
      state = state * 1103515245u + 12345u;
      text.append(1 + (state >> 16) % 9, static_cast<char>('a' + column));
      text += column < 3 ? '\t' : '\n';
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace logtable;
  io::StdoutWriter out;
  if (argc < 2) return 2;
  if (std::string_view(argv[1]) == "--text") {
    return io::WriteExactly(out, Table()) ? 1 : 0;
  }
  // Read whole, in one read: a byte at a time would cost more than the
  // aligning it is there to time.
  std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
  std::string text(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  const std::string_view mode = argc > 2 ? argv[2] : "";
  const text::AlignerSettings settings{.padding = 0, .bars = true};
  if (mode == "--copy") {
    static char buffer[64 << 10];
    for (std::size_t at = 0; at < text.size(); at += sizeof buffer) {
      const std::size_t n = std::min(sizeof buffer, text.size() - at);
      std::memcpy(buffer, text.data() + at, n);
      if (io::WriteExactly(out, std::string_view(buffer, n))) return 1;
    }
    return 0;
  }
  if (mode == "--unbuffered") {
    text::ColumnAligner aligner(out, settings);
    (void)aligner.Write(text);
    return aligner.Flush() ? 1 : 0;
  }
  io::BufferedWriter buffered(out);
  text::ColumnAligner aligner(buffered, settings);
  (void)aligner.Write(text);
  std::error_code e = aligner.Flush();
  if (std::error_code f = buffered.Flush(); !e) e = f;
  return e ? 1 : 0;
}
