// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// ColumnAligner is an elastic tab-stop writer: a Writer that collects text,
// divided into lines by line feeds and into cells by tabs, and writes it to
// another Writer as aligned columns. With padding 3 and bars on, the three
// lines
//
//   "Log Type\tMessage\n"
//   "INFO\tHello\tWorld\n"
//   "x\n"
//
// come out as
//
//   "Log Type   |Message\n"
//   "INFO       |Hello   |World\n"
//   "x\n"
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
// The cell texts, padding runs, bars and line feeds of a line with a tab go
// out as separate writes, and empty ones are not written; a padding run
// longer than 64 KiB goes out in writes of 64 KiB.
//
// Text is held until Flush(), except that a line with no tab closes every
// column block: at its end everything collected is written out at once.
// Such lines themselves go out from the caller's bytes, never copied, when
// nothing of them is held: the lines without a tab that follow each other
// in one piece of a write as one write, line feeds included, and a line
// whose text ends its piece as its text, then its line feed when the next
// piece with a byte in it begins with one. A line without a tab that is
// held (it came in several writes) goes out as its text, then its line
// feed. Flush() writes the rest, an unfinished last line without a line
// feed included; so does destroying the aligner, which loses a failure:
// Flush() first to see it.
//
// Small writes wait in a room. Once 64 writes of up to 64 bytes each have
// ended lines, the aligner has a room of 4 KiB for what Write() gives it, as
// a buffered writer has: a write that fits is copied there, and what the
// room holds is taken as one write when a write does not fit, at Flush()
// and at WriteGathered(), which takes its pieces at once. From then on a
// line without a tab that came in small writes goes out when the room
// fills or is taken, not at its line feed. (Below level 3 of
// LOGTABLE_FAST_PATHS there is no room: each write is taken as it comes.)
//
// A write or flush into the aligner from its own writer, while it writes
// out to it, is refused with io::ReentrantWrite() and changes nothing: the
// text held and the output stay as they were.
//
// The first write that fails or falls short stops the output: what was
// written stays written, the rest is dropped, and the aligner is emptied.
// The failure is sticky: later text is dropped too, and the next Flush()
// returns the failure and leaves a fresh, empty aligner. Running out of
// memory is such a failure (std::errc::not_enough_memory), and so are
// pieces whose sizes add up to more than memory can hold. Nothing throws.
//
// Work is linear in the text, whatever its shape: each line is read once
// as it is taken, which measures its cells, and once as it is written. A
// short write that ends no line, and a short start of a line that a
// write ends in, cost a copy and a search for a line feed; a short write
// that ends a line held from earlier writes, that and the line's measure.
// Memory is the text held, with room to grow (it at least doubles as it
// grows, so that many small writes take linear time, but never past what
// was held before the write or what the write could still add: one large
// write is held in room of its own size), 4 bytes for each column block of
// two lines or more (in pieces of 64 KiB, the last of which grows by
// doubling; 16 more for a block with a cell of 4 Gi characters or more),
// and at most 64 KiB of padding, and the room for small writes; an
// emptied aligner keeps at most 4 KiB of each buffer and none of the
// widths' pieces. The first 256 bytes of text,
// 64 of padding and 1,024 widths lie inside the aligner, so a short table
// needs no heap. Widths saturate at SIZE_MAX, so no setting can
// make one overflow.
//
// Options, each off by default (so that Print() and every caller that
// names none see the rules above), for a table on a terminal; here with
// padding 2 and the lines "\u4E2D\tx\n" and "ab\ty\n":
//
// - width = CellWidth::kTerminal counts a cell's width in the columns a
//   terminal shows it in (terminal_width.hpp): 中 is 2 wide, a combining
//   accent 0, and the lines come out "\u4E2D  x\n", "ab  y\n".
// - escapes makes CSI and OSC sequences (escape_sequences.hpp: colours,
//   styles, hyperlinks) take no width; they go out as they came. The text
//   between two of them is measured on its own, and an unfinished one
//   ends at the cell's tab. "\x1B[31mred\x1B[0m\tx\n" above "ab\ty\n"
//   comes out "\x1B[31mred\x1B[0m  x\n", "ab   y\n".
// - right_columns (bit k for column k) or right_all right-align column
//   cells: the fill up to the column's width goes before the text, and
//   the padding, as far as the width leaves room for it, after it, as
//   column(1) -R writes them: "1\tx\n" above "100\ty\n" with column 0
//   right-aligned comes out "  1  x\n", "100  y\n".
// - tab_width with pad_char '\t' makes tab stops: a column's width rounds
//   up to a multiple of it and its cells are padded with tabs to the next
//   stop, as an editor shows them; a right-aligned cell is filled with
//   spaces and ends its padding with one tab. With padding 1 and tab width
//   4, "a\tx\n" above "abcdefgh\ty\n" come out "a\t\t\tx\n",
//   "abcdefgh\ty\n". A bar takes a column of its own, past the stop, and
//   the cell after it is padded from there, so that the next column begins
//   at a stop on every line: "\tabc\tx\n" above "\tb\ty\n" with bars
//   come out "\t|abc\t|x\n", "\t|b\t\t|y\n".
// - drop_empty drops a block all of whose cells take no width: its cells'
//   text (nothing, or sequences of no width) goes out, with no padding and
//   no bar before it. With bars, "a\t\tb\n" comes out "a  |b\n".
// - right_trailing makes a line's trailing cell, when the line has a tab
//   and the cell's column is right-aligned, a cell of that column: it is
//   measured in the column's block and right-aligned as its column cells
//   are, and nothing follows it (no padding, no bar); an empty one takes no
//   fill either. "a\t1\n" above "b\t100\n" with column 1 right-aligned
//   come out "a    1\n", "b  100\n", as column(1) -R writes a last column.
//   A trailing cell of a left-aligned column stays unmeasured.
//
// The options cost nothing where they are off: the constructor asks
// whether any is on, inline, and their paths are only reached when one is.
//
// The aligner keeps its state in a block of fixed size inside it, opaque
// here (its size is part of the ABI), so that a change to its inside
// changes no program built against this header.
//
// How it works opens column_aligner.cpp; its state and the code on it are
// aligner_core.hpp, its two passes aligner_paths.hpp, its options
// aligner_options.cpp, its scanner line_scan.hpp and its block numbering
// block_numbers.hpp, none of them installed.

#ifndef LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_
#define LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <system_error>

#include "../config.hpp"
#include "../io/writer.hpp"

namespace logtable::text {

class AlignerCore;

// How a cell's width is counted.
enum class CellWidth : unsigned char {
  kCodePoints,  // one for each code point, and for each broken byte
  kTerminal,    // the columns a terminal shows it in (terminal_width.hpp)
};

struct AlignerSettings {
  std::size_t min_width = 0;  // the least width of a column, padding included
  std::size_t padding = 0;    // added to the widest cell of a column block
  // Off by default, as the options further down are: with pad_char '\t',
  // widths round up to a multiple of this, and padding is tabs to the next
  // stop.
  std::size_t tab_width = 0;
  // Right-aligned columns: bit k for column k, or all of them.
  std::uint64_t right_columns = 0;
  char pad_char = ' ';
  bool bars = false;  // a "|" before every cell of a line but the first
  // The other options, off by default:
  CellWidth width = CellWidth::kCodePoints;
  bool escapes = false;  // CSI and OSC sequences take no width
  bool right_all = false;
  bool drop_empty = false;      // a block all of whose cells take no width
                                // takes none: no padding, no bar before it
  bool right_trailing = false;  // a trailing cell in a right-aligned column
                                // is one of its cells

  // Whether a column is right-aligned.
  constexpr bool Right(std::size_t column) const {
    return right_all || (column < 64 && ((right_columns >> column) & 1U) != 0);
  }
  // Whether padding is tabs to the next stop.
  constexpr bool TabStops() const { return pad_char == '\t' && tab_width > 0; }
  // Whether an option writes cells otherwise than the rules above.
  constexpr bool WritesOtherwise() const {
    return right_columns != 0 || right_all || TabStops() || drop_empty;
  }
  // Whether every option above is off, as for Print().
  constexpr bool NoOptions() const {
    return width == CellWidth::kCodePoints && !escapes && !WritesOtherwise();
  }
};

class LOGTABLE_API ColumnAligner final : public io::Writer {
 public:
  // out must outlive the aligner. Whether any option is on is asked here,
  // inline, so that a program whose settings are known when it is compiled
  // with every option off, as Print()'s are, links none of their code.
  ColumnAligner(io::Writer& out, AlignerSettings settings)
      : ColumnAligner(out, settings,
                      settings.NoOptions() ? nullptr : OptionPaths()) {}
  // Writes out what is held; a failure then is lost.
  ~ColumnAligner() override;

  // Write() takes all of bytes unless a write to out fails; then it
  // returns the failure and how much of bytes was taken up to it.
  // WriteGathered() is the same as Write() of the pieces joined, without
  // joining them. Flush() (the Writer's) writes out everything collected
  // and returns the first failure, if any.
  io::WriteResult WriteGathered(
      std::span<const std::string_view> pieces) override;

 private:
  friend class AlignerCore;  // the code inside, in the library
  // The take, measure and write-out that honour the options.
  struct Paths;
  ColumnAligner(io::Writer& out, AlignerSettings settings, const Paths* paths);
  static const Paths* OptionPaths();
  [[gnu::noinline]] io::WriteResult DoWrite(std::string_view bytes) override;
  std::error_code DoFlush() override;

  // The aligner's state: its text, widths and padding inside the object,
  // so that making one allocates nothing. Its size and alignment are part
  // of the library's ABI: what the library keeps in it may change, and
  // grow into the room it has to spare, its size only with the SONAME.
  static constexpr std::size_t kStateSize = 5120;
  alignas(std::max_align_t) unsigned char state_[kStateSize];
};

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_
