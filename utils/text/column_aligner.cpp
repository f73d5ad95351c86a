#include "utils/text/column_aligner.hpp"

#include <algorithm>

#include "utils/text/utf8.hpp"

namespace utils::text {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Finds the next c in s at or after a position that only moves forward. An
// answer is reused while it lies ahead, so each byte of s is searched once
// however short the steps are.
class Finder {
 public:
  Finder(std::string_view s, char c) : s_(s), c_(c), at_(s.find(c)) {}

  std::size_t From(std::size_t pos) {
    if (at_ < pos) at_ = s_.find(c_, pos);
    return at_;
  }

 private:
  std::string_view s_;
  char c_;
  std::size_t at_;
};

}  // namespace

ColumnAligner::ColumnAligner(io::Writer& out, AlignerSettings settings)
    : out_(out), settings_(settings) {}

io::WriteResult ColumnAligner::Write(std::string_view bytes) {
  if (error_) return {0, error_};
  // One exact allocation for all of bytes, where appending piece by piece
  // would grow the buffer to twice its need.
  text_.reserve(text_.size() + bytes.size());
  Finder tabs(bytes, '\t');
  Finder lines(bytes, '\n');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t end = std::min(tabs.From(done), lines.From(done));
    if (end == kNone) {
      text_.append(bytes.substr(done));
      break;
    }
    text_.append(bytes.substr(done, end + 1 - done));
    done = end + 1;
    if (bytes[end] == '\t') {
      EndColumnCell();
      continue;
    }
    const bool had_tab = column_ > 0;
    EndLine();
    // A line without a tab closes every column block: nothing collected can
    // change width any more.
    if (!had_tab) {
      if (std::error_code e = WriteOut()) {
        error_ = e;
        return {done, e};
      }
    }
  }
  return {bytes.size(), {}};
}

std::error_code ColumnAligner::Flush() {
  if (error_) {
    const std::error_code e = error_;
    error_.clear();
    return e;
  }
  return WriteOut();
}

void ColumnAligner::EndColumnCell() {
  const std::size_t tab = text_.size() - 1;
  const std::string_view cell =
      std::string_view(text_).substr(cell_start_, tab - cell_start_);
  const std::size_t width =
      std::max(settings_.min_width, CountCharacters(cell) + settings_.padding);
  if (column_ < open_.size()) {
    std::size_t& block = widths_[open_[column_]];
    block = std::max(block, width);
  } else {
    open_.push_back(widths_.size());
    widths_.push_back(width);
  }
  ++column_;
  cell_start_ = text_.size();
}

void ColumnAligner::EndLine() {
  // Blocks of columns this line does not reach end here.
  open_.resize(column_);
  column_ = 0;
  cell_start_ = text_.size();
}

std::error_code ColumnAligner::WriteOut() {
  const std::error_code e = WriteLines();
  text_.clear();
  widths_.clear();
  open_.clear();
  cell_start_ = 0;
  column_ = 0;
  return e;
}

// Walks the collected text a second time, opening and closing column blocks
// exactly as Write() did, so block k of this walk is widths_[k]. open_ is
// free for the walk: WriteOut() clears it afterwards.
std::error_code ColumnAligner::WriteLines() {
  const std::string_view text = text_;
  Finder tabs(text, '\t');
  Finder lines(text, '\n');
  open_.clear();
  std::size_t blocks = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t eol = std::min(lines.From(pos), text.size());
    std::size_t column = 0;
    for (std::size_t tab; (tab = tabs.From(pos)) < eol; pos = tab + 1) {
      const std::string_view cell = text.substr(pos, tab - pos);
      if (column > 0 && settings_.bars) {
        if (std::error_code e = Emit("|")) return e;
      }
      if (std::error_code e = Emit(cell)) return e;
      if (column == open_.size()) open_.push_back(blocks++);
      const std::size_t width = widths_[open_[column]];
      if (std::error_code e = EmitPadding(width - CountCharacters(cell))) {
        return e;
      }
      ++column;
    }
    if (column > 0 && settings_.bars) {
      if (std::error_code e = Emit("|")) return e;
    }
    if (std::error_code e = Emit(text.substr(pos, eol - pos))) return e;
    open_.resize(column);
    if (eol < text.size()) {
      if (std::error_code e = Emit("\n")) return e;
    }
    pos = eol + 1;
  }
  return {};
}

std::error_code ColumnAligner::Emit(std::string_view bytes) {
  if (bytes.empty()) return {};
  return io::WriteExactly(out_, bytes);
}

std::error_code ColumnAligner::EmitPadding(std::size_t n) {
  if (pad_run_.size() < n) pad_run_.assign(n, settings_.pad_char);
  return Emit(std::string_view(pad_run_).substr(0, n));
}

}  // namespace utils::text
