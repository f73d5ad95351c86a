#include "utils/text/column_aligner.hpp"

#include <algorithm>
#include <cstring>

#include "utils/text/utf8.hpp"

namespace utils::text {
namespace {

using namespace std::literals;

// Text is searched and copied a window at a time, so that each pass over a
// window finds it in cache.
constexpr std::size_t kWindow = 16 << 10;

constexpr std::size_t kFirstCapacity = 256;

// Finds the tabs and line feeds of a text in order. Both kinds are searched
// for with memchr one window at a time, so the second search reads what the
// first has just brought into cache. An answer is reused while it lies
// ahead, so each byte is searched once for each kind however short the steps
// between separators are.
class SeparatorFinder {
 public:
  explicit SeparatorFinder(std::string_view s) : s_(s) {}

  // The first tab or line feed at or after pos, or s.size() if there is
  // none. pos never moves back from one call to the next.
  std::size_t Next(std::size_t pos) {
    // A jump past what was searched starts the search afresh there.
    if (end_ < pos) end_ = tab_ = lf_ = pos;
    if (tab_ < pos) tab_ = Find('\t', pos);
    if (lf_ < pos) lf_ = Find('\n', pos);
    while (tab_ == end_ && lf_ == end_ && end_ < s_.size()) {
      const std::size_t from = end_;
      end_ = std::min(s_.size(), end_ + kWindow);
      tab_ = Find('\t', from);
      lf_ = Find('\n', from);
    }
    return std::min(tab_, lf_);
  }

 private:
  // The first c in [from, end_), or end_.
  std::size_t Find(char c, std::size_t from) const {
    const void* at = std::memchr(s_.data() + from, c, end_ - from);
    return at == nullptr ? end_ : static_cast<const char*>(at) - s_.data();
  }

  std::string_view s_;
  std::size_t end_ = 0;  // both kinds are searched for up to here
  std::size_t tab_ = 0;  // the next tab, or end_ if none lies before end_
  std::size_t lf_ = 0;   // the next line feed, likewise
};

// Tells, while a walk goes along one line, whether the next line has a
// column cell in a given column. It reads the rest of the current line to
// find where the next one starts, and the next line only as far as the
// questions reach, so it reads each line at most once.
class NextLine {
 public:
  explicit NextLine(std::string_view text) : text_(text), ahead_(text) {}

  // Call when the walk moves on to another line.
  void Reset() { located_ = false; }

  // Whether the line after the one that holds pos has more than k tabs.
  // pos never moves back, and lies beyond what the questions about the
  // line before read of this one.
  bool HasColumn(std::size_t k, std::size_t pos) {
    if (!located_) {
      located_ = true;
      tabs_ = 0;
      std::size_t at = ahead_.Next(pos);
      while (IsTab(at)) at = ahead_.Next(at + 1);
      scan_ = at + 1;
      done_ = at == text_.size();
    }
    while (!done_ && tabs_ <= k) {
      const std::size_t at = ahead_.Next(scan_);
      if (IsTab(at)) {
        ++tabs_;
        scan_ = at + 1;
      } else {
        done_ = true;
      }
    }
    return tabs_ > k;
  }

 private:
  bool IsTab(std::size_t at) const {
    return at < text_.size() && text_[at] == '\t';
  }

  std::string_view text_;
  SeparatorFinder ahead_;
  bool located_ = false;
  bool done_ = false;     // the next line is read to its end
  std::size_t scan_ = 0;  // how far the next line has been read
  std::size_t tabs_ = 0;  // tabs found in it so far
};

}  // namespace

ColumnAligner::ColumnAligner(io::Writer& out, AlignerSettings settings)
    : out_(out), settings_(settings) {}

io::WriteResult ColumnAligner::Write(std::string_view bytes) {
  if (error_) return {0, error_};
  // Room for all of bytes at once, where appending piece by piece could
  // grow the buffer to twice its need. Growing at least twofold keeps many
  // small writes linear, and the first buffer holds a short table.
  if (bytes.size() > text_.capacity() - text_.size()) {
    text_.reserve(std::max(
        {text_.size() + bytes.size(), 2 * text_.capacity(), kFirstCapacity}));
  }
  for (std::size_t done = 0; done < bytes.size(); done += kWindow) {
    const io::WriteResult r = Collect(bytes.substr(done, kWindow));
    if (r.error) return {done + r.written, r.error};
  }
  return {bytes.size(), {}};
}

io::WriteResult ColumnAligner::Collect(std::string_view bytes) {
  SeparatorFinder separators(bytes);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t end = separators.Next(done);
    if (end == bytes.size()) {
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

// A block's width is kept only once it is known to span two lines; a block
// of one line is as wide as its one cell, which the second walk can measure
// again. So a single line of a million tabs keeps no widths at all.
void ColumnAligner::EndColumnCell() {
  const std::string_view text = text_;
  const std::size_t tab = text.size() - 1;
  const std::string_view cell = text.substr(cell_start_, tab - cell_start_);
  if (column_ < open_.size()) {
    std::size_t& block = widths_[open_[column_]];
    block = std::max(block, CellWidth(cell));
  } else if (column_ < above_columns_) {
    // The line above has a cell here too, so far alone in its block: the
    // block spans two lines now. above_cell_ walks the line above to it.
    const std::size_t above_end = text.find('\t', above_cell_);
    const std::size_t above =
        CellWidth(text.substr(above_cell_, above_end - above_cell_));
    above_cell_ = above_end + 1;
    open_.push_back(widths_.size());
    widths_.push_back(std::max(CellWidth(cell), above));
  } else if (column_ == above_columns_) {
    // The first cell of this line that no line above reaches; it and those
    // after it are measured only if the next line joins them.
    alone_from_ = cell_start_;
  }
  ++column_;
  cell_start_ = text_.size();
}

void ColumnAligner::EndLine() {
  // Blocks of columns this line does not reach end here.
  if (open_.size() > column_) open_.resize(column_);
  above_columns_ = column_;
  above_cell_ = alone_from_;
  column_ = 0;
  cell_start_ = text_.size();
}

std::size_t ColumnAligner::CellWidth(std::string_view cell) const {
  return std::max(settings_.min_width,
                  CountCharacters(cell) + settings_.padding);
}

std::error_code ColumnAligner::WriteOut() {
  const std::error_code e = WriteLines();
  text_.clear();
  widths_.clear();
  open_.clear();
  cell_start_ = 0;
  column_ = 0;
  above_columns_ = 0;
  return e;
}

// Walks the collected text a second time. A column cell's block is one
// that came down from the line above, one that opens here and goes on into
// the next line (numbered in the order Write() kept them, so its width is
// widths_[that number]), or one of this cell alone. open_ is free for the
// walk: WriteOut() clears it afterwards.
std::error_code ColumnAligner::WriteLines() {
  const std::string_view text = text_;
  SeparatorFinder separators(text);
  NextLine next(text);
  open_.clear();
  std::size_t blocks = 0;
  std::size_t column = 0;
  // An unfinished last line that ends in a tab still has its trailing cell,
  // and so its bar, to go.
  for (std::size_t pos = 0; pos < text.size() || column > 0;) {
    const std::size_t end = separators.Next(pos);
    const std::string_view cell = text.substr(pos, end - pos);
    if (column > 0 && settings_.bars) {
      if (std::error_code e = Emit("|"sv)) return e;
    }
    if (std::error_code e = Emit(cell)) return e;
    if (end < text.size() && text[end] == '\t') {
      const std::size_t own = CountCharacters(cell);
      std::size_t width;
      if (column < open_.size()) {
        width = widths_[open_[column]];
      } else if (next.HasColumn(column, end + 1)) {
        open_.push_back(blocks++);
        width = widths_[open_.back()];
      } else {
        width = std::max(settings_.min_width, own + settings_.padding);
      }
      if (std::error_code e = EmitPadding(width - own)) return e;
      ++column;
    } else {
      if (open_.size() > column) open_.resize(column);
      column = 0;
      next.Reset();
      if (end < text.size()) {
        if (std::error_code e = Emit("\n"sv)) return e;
      }
    }
    pos = end + 1;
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
