// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "tools/align/table.hpp"

#include <algorithm>
#include <cstddef>

#include "utils/io/buffer.hpp"
#include "utils/text/terminal_width.hpp"

namespace logtable::align {
namespace {

// The fields of a line, one at a time.
class Fields {
 public:
  Fields(std::string_view line, std::string_view separators)
      : line_(line), separators_(separators) {
    if (separators_.empty()) SkipBlanks();
  }

  // The next field into field; false when there is none.
  bool Next(std::string_view& field) {
    if (done_) return false;
    std::size_t end = at_;
    if (separators_.empty()) {
      if (at_ == line_.size()) return false;
      while (end < line_.size() && line_[end] != ' ' && line_[end] != '\t') {
        ++end;
      }
      field = line_.substr(at_, end - at_);
      at_ = end;
      SkipBlanks();
      return true;
    }
    end = line_.find_first_of(separators_, at_);
    if (end == std::string_view::npos) {
      field = line_.substr(at_);
      done_ = true;
    } else {
      field = line_.substr(at_, end - at_);
      at_ = end + 1;
    }
    return true;
  }

  // Whether the line has no field at all.
  bool None() const {
    return separators_.empty() ? at_ == line_.size() : line_.empty();
  }

 private:
  void SkipBlanks() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) {
      ++at_;
    }
  }

  std::string_view line_;
  std::string_view separators_;
  std::size_t at_ = 0;
  bool done_ = false;
};

// The columns a terminal shows cell in: its bytes, when they are all
// printable ASCII, as most are, else TerminalColumns(), its plain twin,
// which gives the same for those. bench/align_table.sh measures -t against
// column -t; without this, words took 0.50 s where column takes 4.3.
std::size_t WidthOf(std::string_view cell) {
  for (const char c : cell) {
    if (c < 0x20 || c > 0x7E) return text::TerminalColumns(cell);
  }
  return cell.size();
}

// The lines of text, the last one with or without its line feed.
template <class Each>
bool EachLine(std::string_view text, Each each) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (!each(text.substr(at, end - at))) return false;
    at = end + 1;
  }
  return true;
}

// Marks the columns of list below limit in flags, which grows to hold
// them: names of names, or numbers from 1. False, with bad set, for one
// that is neither; or when memory runs out, with bad empty.
bool MarkColumns(std::string_view list, std::string_view names,
                 std::size_t limit, io::Buffer<unsigned char>& flags,
                 std::string_view& bad) {
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string_view item = list.substr(0, comma);
    std::size_t column = 0;
    bool found = false;
    // A name first, as column takes it, then a number.
    std::string_view rest = names;
    for (std::size_t i = 0; !found && !rest.empty(); ++i) {
      const std::size_t end = std::min(rest.find(','), rest.size());
      if (rest.substr(0, end) == item) {
        column = i;
        found = true;
      }
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (!found && !item.empty() &&
        item.find_first_not_of("0123456789") == std::string_view::npos &&
        item.size() < 10) {
      std::size_t n = 0;
      for (const char c : item) n = n * 10 + static_cast<std::size_t>(c - '0');
      found = n > 0;
      column = n - 1;
    }
    if (!found) {
      bad = item;
      return false;
    }
    if (column < limit) {
      while (flags.size() <= column) {
        if (!flags.PushBack(0)) {
          bad = {};
          return false;
        }
      }
      flags[column] = 1;
    }
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return true;
}

bool Has(const io::Buffer<unsigned char>& flags, std::size_t column) {
  return column < flags.size() && flags[column] != 0;
}

// Writes the cells of rows; false when a write fails, which error holds.
class RowWriter {
 public:
  RowWriter(io::Writer& out, const TableOptions& options,
            const io::Buffer<std::size_t>& widths,
            const io::Buffer<unsigned char>& right,
            const io::Buffer<unsigned char>& hidden, std::size_t last)
      : out_(out),
        options_(options),
        widths_(widths),
        right_(right),
        hidden_(hidden),
        last_(last) {}

  // The row whose fields next() gives, one at a time.
  template <class Next>
  bool Write(Next next) {
    std::string_view cell;
    bool more = true;
    for (std::size_t c = 0; c <= last_; ++c) {
      if (more && !next(cell)) more = false;
      if (!more) cell = {};
      if (Has(hidden_, c)) continue;
      const std::size_t width = WidthOf(cell);
      const std::size_t fill = widths_[c] - std::min(width, widths_[c]);
      if (Has(right_, c)) {
        // An empty cell last is not padded, even right-aligned.
        if ((c < last_ || !cell.empty()) && !Spaces(fill)) return false;
        if (!Put(cell)) return false;
      } else if (!Put(cell) || (c < last_ && !Spaces(fill))) {
        return false;
      }
      if (c < last_ && !Put(options_.output)) return false;
    }
    return Put("\n");
  }

  std::error_code error;

 private:
  bool Put(std::string_view bytes) {
    if (bytes.empty()) return true;
    error = io::WriteExactly(out_, bytes);
    return !error;
  }

  bool Spaces(std::size_t n) {
    static constexpr std::string_view kSpaces =
        "                                                                ";
    while (n > 0) {
      const std::size_t m = std::min(n, kSpaces.size());
      if (!Put(kSpaces.substr(0, m))) return false;
      n -= m;
    }
    return true;
  }

  io::Writer& out_;
  const TableOptions& options_;
  const io::Buffer<std::size_t>& widths_;
  const io::Buffer<unsigned char>& right_;
  const io::Buffer<unsigned char>& hidden_;
  std::size_t last_;
};

}  // namespace

bool CheckColumns(const TableOptions& options, std::string_view& bad) {
  io::Buffer<unsigned char> flags;
  bad = {};
  return (MarkColumns(options.right, options.names, 0, flags, bad) &&
          MarkColumns(options.hide, options.names, 0, flags, bad)) ||
         bad.empty();
}

std::error_code WriteTable(std::string_view text, const TableOptions& options,
                           io::Writer& out) {
  const std::error_code no_memory =
      std::make_error_code(std::errc::not_enough_memory);
  // Each column's width over the table, the header's names included.
  io::Buffer<std::size_t> widths;
  const auto measure = [&](auto next) {
    std::string_view cell;
    for (std::size_t c = 0; next(cell); ++c) {
      if (c == widths.size() && !widths.PushBack(0)) return false;
      widths[c] = std::max(widths[c], WidthOf(cell));
    }
    return true;
  };
  const auto names = [&options]() {
    return [rest = options.names,
            done = options.names.empty()](std::string_view& cell) mutable {
      if (done) return false;
      const std::size_t comma = std::min(rest.find(','), rest.size());
      cell = rest.substr(0, comma);
      done = comma == rest.size();
      rest.remove_prefix(std::min(comma + 1, rest.size()));
      return true;
    };
  };
  const auto fields_of = [&options](std::string_view line) {
    return [f = Fields(line, options.separators)](
               std::string_view& cell) mutable { return f.Next(cell); };
  };
  const auto kept = [&options](std::string_view line) {
    return options.empty_lines || !Fields(line, options.separators).None();
  };
  if (!measure(names()) || !EachLine(text, [&](std::string_view line) {
        return !kept(line) || measure(fields_of(line));
      })) {
    return no_memory;
  }
  // The columns to right-align and to leave out, of those the table has.
  io::Buffer<unsigned char> right;
  io::Buffer<unsigned char> hidden;
  std::string_view bad;
  if (!MarkColumns(options.right, options.names, widths.size(), right, bad) ||
      !MarkColumns(options.hide, options.names, widths.size(), hidden, bad)) {
    return bad.empty() ? no_memory
                       : std::make_error_code(std::errc::invalid_argument);
  }
  // The last column shown, which is not padded; a table of no column has
  // rows of nothing.
  std::size_t last = widths.size();
  while (last > 0 && Has(hidden, last - 1)) --last;
  if (last == 0 && !widths.PushBack(0)) return no_memory;
  last = last == 0 ? 0 : last - 1;
  RowWriter rows(out, options, widths, right, hidden, last);
  if (!options.names.empty() && !rows.Write(names())) return rows.error;
  EachLine(text, [&](std::string_view line) {
    return !kept(line) || rows.Write(fields_of(line));
  });
  return rows.error;
}

}  // namespace logtable::align
