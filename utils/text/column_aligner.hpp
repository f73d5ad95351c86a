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
// and at most 64 KiB of padding; an emptied aligner keeps at most 4 KiB of
// each buffer and none of the widths' pieces. The first 256 bytes of text,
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
//
// The options cost nothing where they are off: the constructor asks
// whether any is on, inline, and their paths are only reached when one is.
//
// How it works, and its main path, open column_aligner.cpp; its scanner is
// line_scan.hpp, its block numbering block_numbers.hpp.

#ifndef LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_
#define LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <system_error>

#include "../config.hpp"
#include "../io/buffer.hpp"
#include "../io/writer.hpp"
#include "block_numbers.hpp"

namespace logtable::text {
namespace scan {
struct Stop;
}  // namespace scan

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
  bool drop_empty = false;  // a block all of whose cells take no width
                            // takes none: no padding, no bar before it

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
  constexpr bool Plain() const {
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
                      settings.Plain() ? nullptr : OptionPaths()) {}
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
  // The take, measure and write-out that honour the options.
  struct Paths;
  // What the write-out reads of the settings.
  struct Layout;
  ColumnAligner(io::Writer& out, AlignerSettings settings, const Paths* paths);
  static const Paths* OptionPaths();
  LOGTABLE_LOCAL bool NeedsOptions(std::string_view text) const;
  LOGTABLE_LOCAL bool NeedsOptionsToTake(std::string_view text) const;
  LOGTABLE_LOCAL std::string_view LastCells() const;

  [[gnu::noinline]] io::WriteResult DoWrite(std::string_view bytes) override;
  [[gnu::noinline]] LOGTABLE_LOCAL void WriteOne(std::string_view bytes);
  [[gnu::always_inline]] LOGTABLE_LOCAL io::WriteResult TakeLong(
      std::string_view bytes);
  [[nodiscard, gnu::always_inline]] LOGTABLE_LOCAL bool TakeShort(
      std::string_view bytes);
  [[nodiscard, gnu::noinline]] LOGTABLE_LOCAL bool TakeShortEnd(
      std::string_view bytes, bool last);
  [[gnu::always_inline]] LOGTABLE_LOCAL void HoldShort(std::string_view bytes);
  [[gnu::always_inline]] LOGTABLE_LOCAL void TakeIn(std::size_t n);
  std::error_code DoFlush() override;

  // Where taking is in the pieces of a write.
  struct Place {
    std::span<const std::string_view> pieces;
    std::size_t total;  // their bytes
    std::size_t held;   // the text held when the write began
    std::size_t piece = 0;
    std::size_t at = 0;    // in that piece
    std::size_t done = 0;  // the bytes of the pieces before it
    std::string_view bytes() const { return pieces[piece]; }
    std::size_t taken() const { return done + at; }
    // The most room worth making for more text, beyond what the bytes
    // before position i of this piece need: what the write could still
    // add after them, or what was held before it, whichever is more.
    std::size_t slack(std::size_t i) const {
      return std::max(total - done - i, held);
    }
    void Next() {
      done += pieces[piece].size();
      ++piece;
      at = 0;
    }
  };

  // The text a line is measured in: the held text, then the caller's
  // lines not copied to it yet, which lie at batch.
  struct Held {
    const char* batch = nullptr;
    const char* At(const io::Buffer<char>& text, std::size_t at) const {
      return at < text.size() ? text.data() + at : batch + (at - text.size());
    }
  };

  [[nodiscard]] LOGTABLE_LOCAL std::error_code Take(
      std::span<const std::string_view> pieces, std::size_t total,
      std::size_t& taken);
  [[nodiscard]] LOGTABLE_LOCAL std::error_code GoOn(Place& place);
  [[nodiscard]] LOGTABLE_LOCAL std::error_code TakeLines(Place& place);
  template <class Scanner>
  [[nodiscard]] LOGTABLE_LOCAL std::error_code TakeLinesWith(Place& place);
  // Where the lines of a piece are: from tabbed to place.at, lines with a
  // tab, measured and not held yet; from untabbed to place.at, lines
  // without one, not written yet. At most one of them is not empty.
  struct Runs {
    std::size_t tabbed;
    std::size_t untabbed;
  };
  template <class Scanner>
  [[nodiscard]] LOGTABLE_LOCAL std::error_code WriteOutBefore(Scanner& lines,
                                                              Place& place,
                                                              Runs& runs);
  template <class Scanner>
  [[nodiscard]] LOGTABLE_LOCAL std::error_code TakeCutLine(Scanner& lines,
                                                           Place& place,
                                                           Runs& runs,
                                                           bool tab);
  [[nodiscard]] LOGTABLE_LOCAL std::error_code EndPiece(Place& place,
                                                        Runs& runs);
  [[nodiscard, gnu::always_inline]] LOGTABLE_LOCAL bool HoldTabbed(Place& place,
                                                                   Runs& runs);
  [[nodiscard, gnu::always_inline]] LOGTABLE_LOCAL bool WriteUntabbed(
      Place& place, Runs& runs);
  [[nodiscard]] LOGTABLE_LOCAL std::error_code EndOpenLine();
  [[nodiscard]] LOGTABLE_LOCAL bool MeasureOpenLine();
  template <class Scanner>
  [[nodiscard]] LOGTABLE_LOCAL bool MeasureOpenLineWith();
  template <class Scanner>
  LOGTABLE_LOCAL Scanner ScannerOf(std::string_view text,
                                   bool well_formed = false) const;
  template <class Scanner>
  [[nodiscard, gnu::always_inline]] LOGTABLE_LOCAL bool Measure(
      Scanner& line, scan::Stop stop, std::size_t from, std::size_t offset,
      Held held, std::size_t& end);
  [[nodiscard]] LOGTABLE_LOCAL bool Hold(std::string_view bytes,
                                         std::size_t slack);
  [[nodiscard]] LOGTABLE_LOCAL std::error_code Fail(std::error_code e);
  LOGTABLE_LOCAL void Clear();
  [[nodiscard]] LOGTABLE_LOCAL std::error_code WriteOut();
  template <class Scanner>
  [[nodiscard]] LOGTABLE_LOCAL std::error_code WriteOutWith();
  template <class Scanner>
  [[nodiscard]] LOGTABLE_LOCAL std::error_code WriteOut(Scanner& lines,
                                                        std::string_view text,
                                                        std::size_t from,
                                                        std::size_t end);
  template <class Scanner>
  [[nodiscard, gnu::always_inline]] LOGTABLE_LOCAL bool WriteLine(
      Scanner& lines, std::string_view text, std::size_t end, std::size_t& at,
      std::size_t& above, bool option_cells);
  template <class Scanner>
  LOGTABLE_LOCAL static std::size_t TabsBelow(Scanner& lines,
                                              std::string_view text,
                                              std::size_t at, std::size_t end);
  template <class Scanner>
  [[nodiscard]] LOGTABLE_LOCAL bool WriteLines(Scanner& lines,
                                               std::string_view text,
                                               std::size_t from,
                                               std::size_t end);
  [[nodiscard]] LOGTABLE_LOCAL bool Emit(io::Writer& out,
                                         std::string_view bytes);
  [[gnu::noinline]] LOGTABLE_LOCAL bool Failed(std::error_code e);
  [[nodiscard]] LOGTABLE_LOCAL bool EmitPadding(std::size_t n);
  [[nodiscard, gnu::always_inline]] LOGTABLE_LOCAL bool WriteOptionCell(
      std::size_t k, std::size_t widest, std::size_t own, std::string_view cell,
      bool& bar);
  [[nodiscard]] LOGTABLE_LOCAL bool EmitSpaces(std::size_t n);
  [[nodiscard]] LOGTABLE_LOCAL std::error_code TakeWriteError();

  io::Writer& out_;
  const AlignerSettings settings_;
  const Paths* const paths_;  // null when every option is off
  const bool popcount_;       // the processor counts bits, asked once
  // The buffers begin inside the aligner, so that a short table needs no
  // heap.
  io::SmallBuffer<char, 256> text_;  // collected lines not written out yet
  bool open_ = false;                // text_ ends in an unfinished line,
  std::size_t open_at_ = 0;          // which begins there
  // The column cells of the last two lines taken. Of the last one's cells
  // that no block from above reaches: the characters of the first, and
  // where the others begin, in the held text, and end, to be measured if
  // the line below reaches them.
  std::size_t above_ = 0;
  std::size_t last_ = 0;
  std::size_t first_new_ = 0;
  std::size_t new_cells_ = 0;
  std::size_t new_cells_end_ = 0;
  bool well_formed_ = true;        // no cell held counted by decoding
  bool writing_ = false;           // inside a write or flush
  std::error_code error_;          // the first failure, until Flush()
  std::error_code write_error_;    // the failure that ended a write-out
  io::WriteResult long_write_;     // the last WriteOne()'s (see DoWrite())
  io::SmallBuffer<char, 64> pad_;  // pad_char repeated, for padding runs
  BlockWidths widths_;             // of each numbered block's widest cell
  BlockNumbers numbers_;
};

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_COLUMN_ALIGNER_HPP_
