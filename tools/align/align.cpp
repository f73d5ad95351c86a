// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "tools/align/align.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "tools/align/arguments.hpp"
#include "tools/align/input.hpp"
#include "utils/io/buffer.hpp"
#include "utils/io/buffered_writer.hpp"
#include "utils/io/stdout.hpp"
#include "utils/version.hpp"

namespace logtable::align {
namespace {

using namespace std::literals;

constexpr std::string_view kName = "logtable-align";

constexpr std::string_view kHelp =
    "Usage: logtable-align [OPTION]... [FILE]...\n"
    "Align the tab-separated columns of each FILE, or of standard input,\n"
    "on standard output: each column as wide as its widest cell in each\n"
    "run of lines that have it, with two spaces after it.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -t, --table          column -t's layout: fields split at blanks, each\n"
    "                         column as wide as its widest cell in the whole\n"
    "                         table\n"
    "  -s, --separator=CHARS  with -t, split fields at each of CHARS\n"
    "  -o, --output-separator=STRING  with -t, join cells with STRING\n"
    "                         (default two spaces)\n"
    "  -R, --table-right=COLS  with -t, right-align the columns COLS\n"
    "  -N, --table-columns=NAMES  with -t, name the columns and print them\n"
    "                         as a header\n"
    "  -H, --table-hide=COLS  with -t, leave the columns COLS out\n"
    "  -L, --table-empty-lines  with -t, keep empty lines\n"
    "                         (COLS: names or numbers from 1, as in 2,3)\n"
    "\n"
    "Without -t:\n"
    "      --bars           put a '|' before every cell of a line but the "
    "first\n"
    "      --code-points    count a cell's width in code points, not in the\n"
    "                         columns a terminal shows it in\n"
    "      --no-escapes     count the escape sequences of colours and links "
    "too\n"
    "      --padding=N      put N spaces after each column's widest cell\n"
    "                         (default 2)\n"
    "      --right=COLS     right-align the columns COLS, counted from 1, "
    "as\n"
    "                         in 2,3\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "Exit status is 0, 1 if a file could not be read or the output written,\n"
    "and 2 for a usage error.\n";

constexpr std::string_view kVersion =
    "logtable-align (logtable) " LOGTABLE_VERSION_STRING
    "\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n";

// Writes the pieces to standard error as one message.
void Report(std::string_view a, std::string_view b = {},
            std::string_view c = {}, std::string_view d = {}) {
  char line[1024];
  std::size_t n = 0;
  for (const std::string_view piece : {kName, ": "sv, a, b, c, d, "\n"sv}) {
    const std::size_t m = std::min(piece.size(), sizeof line - n);
    piece.copy(line + n, m);
    n += m;
  }
  WriteToStandardError({line, n});
}

int UsageError(std::string_view what, std::string_view argument) {
  Report(what, argument.empty() ? ""sv : " '"sv, argument,
         argument.empty() ? ""sv : "'"sv);
  WriteToStandardError("Try 'logtable-align --help' for more information.\n");
  return 2;
}

// Writes all of text to standard output.
std::error_code WriteOut(std::string_view text) {
  io::StdoutWriter out;
  return io::WriteExactly(out, text);
}

// Whether arg is --name, or --name=VALUE.
bool IsOption(std::string_view arg, std::string_view name) {
  return arg.starts_with(name) &&
         (arg.size() == name.size() || arg[name.size()] == '=');
}

// The value of --name=VALUE or of --name VALUE, the next argument, which i
// then moves past; false when there is none.
bool ValueOf(std::string_view arg, std::string_view name, int argc, char** argv,
             int& i, std::string_view& value) {
  if (arg.size() > name.size() && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= argc) return false;
  value = argv[++i];
  return true;
}

// What fails while aligning, told as coreutils' tools tell it; the exit
// status.
int Failed(std::error_code e) {
  if (e == std::errc::broken_pipe) return 1;  // the reader went away
  if (e == std::errc::not_enough_memory) {
    Report("memory exhausted");
  } else {
    Report("write error: ", e.message());
  }
  return 1;
}

// The options of -t that take a value, short and long.
struct TableValue {
  std::string_view short_name;
  std::string_view long_name;
  std::string_view TableOptions::*value;
};
constexpr TableValue kTableValues[] = {
    {"-s", "--separator", &TableOptions::separators},
    {"-o", "--output-separator", &TableOptions::output},
    {"-R", "--table-right", &TableOptions::right},
    {"-N", "--table-columns", &TableOptions::names},
    {"-H", "--table-hide", &TableOptions::hide},
};

// -s, -o, -R, -N or -H, with its value at arg (-s: or --separator=:) or
// next, into t; -1 when it is taken, -2 when arg is none of them, else the
// exit status.
int ParseTableValue(std::string_view arg, int argc, char** argv, int& i,
                    TableOptions& t) {
  for (const TableValue& v : kTableValues) {
    std::string_view value;
    if (arg.starts_with(v.short_name) && !arg.starts_with("--")) {
      if (arg.size() > 2) {
        value = arg.substr(2);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return UsageError("option requires an argument --",
                          v.short_name.substr(1));
      }
    } else if (IsOption(arg, v.long_name)) {
      if (!ValueOf(arg, v.long_name, argc, argv, i, value)) {
        return UsageError("option requires an argument --",
                          v.long_name.substr(2));
      }
    } else {
      continue;
    }
    t.*v.value = value;
    return -1;
  }
  return -2;
}

// --padding or --right, with its value at arg or next, into s; -1 when
// it is taken, else the exit status.
int ParseValue(std::string_view arg, int argc, char** argv, int& i,
               text::AlignerSettings& s) {
  const bool padding = IsOption(arg, "--padding");
  std::string_view value;
  if (!ValueOf(arg, padding ? "--padding" : "--right", argc, argv, i, value)) {
    return UsageError(padding ? "option '--padding' requires an argument"
                              : "option '--right' requires an argument",
                      {});
  }
  if (padding ? !ParseNumber(value, 1 << 20, s.padding)
              : !ParseColumns(value, s.right_columns)) {
    return UsageError(padding ? "invalid padding:" : "invalid list of columns:",
                      value);
  }
  return -1;
}

// The option arg, at argv[i], into s; i moves past a value that is the
// next argument. -1 when it is taken, else the exit status.
int ParseOption(std::string_view arg, int argc, char** argv, int& i,
                Options& options) {
  text::AlignerSettings& s = options.settings;
  if (arg == "--help" || arg == "--version") {
    const std::error_code e = WriteOut(arg == "--help" ? kHelp : kVersion);
    return e ? Failed(e) : 0;
  }
  if (arg == "-t" || arg == "--table") {
    options.table = true;
  } else if (arg == "-L" || arg == "--table-empty-lines") {
    options.table_options.empty_lines = true;
  } else if (const int status =
                 ParseTableValue(arg, argc, argv, i, options.table_options);
             status != -2) {
    return status;
  } else if (arg == "--bars") {
    s.bars = true;
  } else if (arg == "--code-points") {
    s.width = text::CellWidth::kCodePoints;
  } else if (arg == "--no-escapes") {
    s.escapes = false;
  } else if (IsOption(arg, "--padding") || IsOption(arg, "--right")) {
    return ParseValue(arg, argc, argv, i, s);
  } else {
    // It takes no short option.
    return UsageError(
        arg.starts_with("--") ? "unrecognized option" : "invalid option", arg);
  }
  return -1;
}

}  // namespace

int Parse(int argc, char** argv, Options& options) {
  text::AlignerSettings& s = options.settings;
  s.padding = 2;
  s.width = text::CellWidth::kTerminal;
  s.escapes = true;
  s.right_trailing = true;  // --right takes a line's last cell too
  options.files = argv + 1;
  options.count = 0;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_end || arg == "-" || !arg.starts_with('-')) {
      options.files[options.count++] = argv[i];
    } else if (arg == "--") {
      options_end = true;
    } else if (const int status = ParseOption(arg, argc, argv, i, options);
               status >= 0) {
      return status;
    }
  }
  const TableOptions& t = options.table_options;
  if (!options.table &&
      (!t.separators.empty() || t.output != "  " || !t.right.empty() ||
       !t.names.empty() || !t.hide.empty() || t.empty_lines)) {
    return UsageError("-s, -o, -R, -N, -H and -L need -t", {});
  }
  if (std::string_view bad; !CheckColumns(t, bad)) {
    return UsageError("undefined column name", bad);
  }
  return -1;
}

// Reads each file of options, or standard input, and hands what it reads
// to take(), a chunk at a time; a file that cannot be read is reported,
// and makes the status 1. take() returns the error to stop at. The status,
// or Failed()'s, which is 1 too.
template <class Take>
int ReadEach(const Options& options, Take take, bool& stopped) {
  static char chunk[64 << 10];
  int status = 0;
  const int count = options.count == 0 ? 1 : options.count;
  for (int f = 0; f < count; ++f) {
    const char* const name = options.count == 0 ? "-" : options.files[f];
    std::error_code e;
    Input in = std::string_view(name) == "-" ? Input::Standard()
                                             : Input::Open(name, e);
    for (ReadResult r; !e;) {
      r = in.Read(chunk);
      if (r.error) e = r.error;
      if (r.size == 0) break;
      if (const std::error_code w = take(std::string_view(chunk, r.size))) {
        stopped = true;
        return Failed(w);
      }
    }
    if (e) {
      Report(name, ": ", e.message());
      status = 1;
    }
  }
  return status;
}

int Align(const Options& options) {
  io::StdoutWriter out(io::StdoutWriter::Signals::kForLifetime);
  io::BufferedWriter buffered(out);
  bool stopped = false;
  if (options.table) {
    // The whole table first: its columns are as wide as their widest cell.
    io::Buffer<char> text;
    const int status = ReadEach(
        options,
        [&text](std::string_view bytes) {
          return text.Append(bytes)
                     ? std::error_code()
                     : std::make_error_code(std::errc::not_enough_memory);
        },
        stopped);
    if (stopped) return status;
    if (const std::error_code e =
            WriteTable(text.view(), options.table_options, buffered)) {
      return Failed(e);
    }
    if (const std::error_code e = buffered.Flush()) return Failed(e);
    return status;
  }
  text::ColumnAligner aligner(buffered, options.settings);
  const int status = ReadEach(
      options,
      [&](std::string_view bytes) {
        // Taken at once, and handed on: the output keeps up with a pipe, a
        // block at a time.
        const std::string_view piece[] = {bytes};
        if (const io::WriteResult w = aligner.WriteGathered(piece); w.error) {
          return w.error;
        }
        return buffered.Flush();
      },
      stopped);
  if (stopped) return status;
  if (const std::error_code e = aligner.Flush()) return Failed(e);
  if (const std::error_code e = buffered.Flush()) return Failed(e);
  return status;
}

}  // namespace logtable::align
