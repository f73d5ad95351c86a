// ColumnAligner is an elastic tab-stop writer: a Writer that collects text,
// divided into lines by line feeds and into cells by tabs, and writes it to
// another Writer as aligned columns.
//
// A cell ended by a tab is a column cell: a line's first one lies in column
// 0, its second in column 1, and so on. The text after a line's last tab is
// its trailing cell, written as it is and never measured or padded. A column
// block is a maximal run of adjacent lines that all have a cell in column k;
// its cells share one width: the largest cell width plus padding, and at
// least min_width. Widths are counted in characters (utf8.hpp). Every byte
// but the tab and the line feed is ordinary text, a carriage return included.
//
// On output each column cell is followed by pad_char up to its width; with
// bars on, "|" goes before every cell of a line but the first, the trailing
// cell included even when it is empty. Each line ends with one line feed.
// The cell texts, padding runs, bars and line feeds go out as separate
// writes; empty ones are not written.
//
// Text is held until Flush(), except that the end of a line with no tab
// closes every column block, so everything collected is written at once.
// Flush() writes the rest, an unfinished last line without a line feed.
//
// The first write that fails or falls short stops the output: what was
// written stays written, the rest is dropped, and the aligner is emptied.
// The failure is sticky: later text is dropped too, and the next Flush()
// returns the failure and leaves a fresh, empty aligner.
//
// Work and memory are linear in the text, whatever its shape.

#ifndef LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_
#define LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "utils/io/writer.hpp"
#include "utils/text/inline_arena.hpp"

namespace utils::text {

struct AlignerSettings {
  std::size_t min_width = 0;  // the least width of a column, padding included
  std::size_t padding = 0;    // added to the widest cell of a column block
  char pad_char = ' ';
  bool bars = false;  // a "|" before every cell of a line but the first
};

class ColumnAligner final : public io::Writer {
 public:
  // out must outlive the aligner.
  ColumnAligner(io::Writer& out, AlignerSettings settings);

  // Takes all of bytes unless a write to out fails; then returns the failure
  // and how much of bytes was taken up to it.
  io::WriteResult Write(std::string_view bytes) override;

  // Writes out everything collected and returns the first failure, if any.
  std::error_code Flush();

 private:
  io::WriteResult Collect(std::string_view bytes);
  void EndColumnCell();
  void EndLine();
  std::size_t CellWidth(std::string_view cell) const;
  std::error_code WriteOut();
  std::error_code WriteLines();
  std::error_code Emit(std::string_view bytes);
  std::error_code EmitPadding(std::size_t n);

  // The working memory's first bytes lie inside the aligner, so a short
  // table costs no heap allocation.
  static constexpr std::size_t kInlineBytes = 512;
  template <typename T>
  using Allocator = ArenaAllocator<T, kInlineBytes>;
  using Text = std::basic_string<char, std::char_traits<char>, Allocator<char>>;
  using Sizes = std::vector<std::size_t, Allocator<std::size_t>>;

  io::Writer& out_;
  const AlignerSettings settings_;
  InlineArena<kInlineBytes> arena_;
  Text text_{Allocator<char>(arena_)};  // collected, unwritten text
  std::size_t cell_start_ = 0;  // where the current cell begins in text_
  std::size_t column_ = 0;      // column cells so far on the current line
  // The width of each column block that spans two lines or more, in the
  // order their second lines came.
  Sizes widths_{Allocator<std::size_t>(arena_)};
  // The blocks of the current line's first columns that come down from
  // the line above (by column).
  Sizes open_{Allocator<std::size_t>(arena_)};
  std::size_t above_columns_ = 0;  // column cells of the line above
  std::size_t above_cell_ = 0;     // in the line above, the next cell alone
  std::size_t alone_from_ = 0;     // in this line, the first cell alone
  std::error_code error_;          // the first failure, until Flush()
  Text pad_run_{Allocator<char>(arena_)};  // pad_char repeated, for padding
};

}  // namespace utils::text

#endif  // LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_
