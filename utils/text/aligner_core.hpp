// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The aligner's state and the code that works on it, which ColumnAligner
// (column_aligner.hpp) keeps in the opaque block inside it and hands its
// writes and flushes to: column_aligner.cpp, top to bottom. Internal to the
// library, and not installed.

#ifndef LOGTABLE_UTILS_TEXT_ALIGNER_CORE_HPP_
#define LOGTABLE_UTILS_TEXT_ALIGNER_CORE_HPP_

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>

#include "../io/buffer.hpp"
#include "../io/writer.hpp"
#include "block_numbers.hpp"
#include "cell_layout.hpp"
#include "column_aligner.hpp"

namespace logtable::text {
namespace scan {
struct Stop;
}  // namespace scan

class AlignerCore {
 public:
  using Paths = ColumnAligner::Paths;
  friend Paths;

  // self is the aligner whose block holds the core, and whose Writer base
  // holds the room for small writes.
  AlignerCore(ColumnAligner& self, io::Writer& out,
              const AlignerSettings& settings, const Paths* paths);
  // Out of line: the aligner's destructor calls it, and a copy of that is
  // in its deleting destructor too.
  [[gnu::noinline]] ~AlignerCore();

  // The core inside a ColumnAligner's block.
  static AlignerCore& Of(ColumnAligner& aligner);

  // What ColumnAligner's DoWrite(), WriteGathered() and DoFlush() do.
  [[gnu::always_inline]] io::WriteResult DoWrite(std::string_view bytes);
  io::WriteResult WriteGathered(std::span<const std::string_view> pieces);

  std::error_code DoFlush();

  // The take, measure and write-out that honour the options, and the ones
  // of each set of them (aligner_options.cpp).
  static const Paths* OptionPaths();
  static const Paths* PathsFor(const AlignerSettings& settings);
  template <class Scanner>
  static const Paths* PathsOf();
  template <class Scanner>
  static const Paths* PathsWithTrailing(const AlignerSettings& settings);

 private:
  // What the write-out reads of the settings.
  struct Layout;
  // Whether the write-out stores short cells itself (level 4 of the fast
  // paths).
  static constexpr bool kStoreCells = LOGTABLE_FAST_PATHS >= 4;
  // Whether a large held text is given large pages (level 5).
  static constexpr bool kLargePages = LOGTABLE_FAST_PATHS >= 5;
  // Whether an unfinished line found to have no tab goes out unread when it
  // is all that is held (level 6).
  static constexpr bool kTablessOpenLine = LOGTABLE_FAST_PATHS >= 6;

  // Tabs of a line not counted yet.
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  // The tabs counted, or none when they were not.
  static constexpr std::size_t CountedOrNone(std::size_t tabs) {
    return tabs == kUnknown ? 0 : tabs;
  }
  static constexpr std::string_view kBar = "|";
  static constexpr std::string_view kLineFeed = "\n";

  // Whether the line that runs to the end of pieces[p] ends right there:
  // the next piece with a byte in it begins with a line feed. If so, p
  // becomes that piece.
  static bool EndsInNextPiece(std::span<const std::string_view> pieces,
                              std::size_t& p);

  [[gnu::noinline]] void WriteOne(std::string_view bytes);
  // The room for small writes in the Writer base (column_aligner.cpp).
  [[gnu::noinline, gnu::cold]] void MakeRoom();
  [[nodiscard, gnu::noinline, gnu::cold]] bool TakeRoom();
  [[gnu::noinline, gnu::cold]] void ResetRoom();
  [[gnu::noinline]] void WriteAll(std::span<const std::string_view> pieces,
                                  std::size_t total);
  [[nodiscard, gnu::always_inline]] bool TakeShort(std::string_view bytes);
  [[nodiscard, gnu::always_inline]] bool FitsShort(std::size_t n) const;
  [[gnu::always_inline]] void HoldShort(std::string_view bytes);
  [[gnu::always_inline]] void TakeIn(std::size_t n);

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

  [[nodiscard, gnu::always_inline]] std::error_code Take(
      std::span<const std::string_view> pieces, std::size_t total,
      std::size_t& taken);
  [[nodiscard, gnu::always_inline]] std::error_code GoOn(Place& place);
  enum class Short : unsigned char { kNone, kCut, kLine };
  [[nodiscard, gnu::always_inline]] Short TakeShortRest(Place& place);
  [[nodiscard]] std::error_code TakeLines(Place& place);
  template <class Scanner>
  [[nodiscard]] std::error_code TakeLinesWith(Place& place);
  // Where the lines of a piece are: from tabbed to place.at, lines with a
  // tab, measured and not held yet; from untabbed to place.at, lines
  // without one, not written yet. At most one of them is not empty.
  struct Pending {
    std::size_t tabbed;
    std::size_t untabbed;
  };
  template <class Scanner>
  [[nodiscard]] std::error_code WriteOutBefore(Scanner& lines, Place& place,
                                               Pending& runs);
  template <class Scanner>
  [[nodiscard]] std::error_code TakeCutLine(Scanner& lines, Place& place,
                                            Pending& runs, bool tab);
  [[nodiscard]] std::error_code EndPiece(Place& place, Pending& runs);
  [[nodiscard, gnu::always_inline]] bool HoldTabbed(Place& place,
                                                    Pending& runs);
  [[nodiscard, gnu::always_inline]] bool WriteUntabbed(Place& place,
                                                       Pending& runs);
  [[nodiscard]] std::error_code EndOpenLine();
  [[nodiscard, gnu::always_inline]] bool OpenLineAloneTabless() const;
  [[nodiscard, gnu::noinline]] std::error_code WriteOutTablessLine();
  [[nodiscard]] bool MeasureOpenLine();
  template <class Scanner>
  [[nodiscard]] bool MeasureOpenLineWith();
  template <class Scanner>
  Scanner ScannerOf(std::string_view text, bool well_formed = false) const;
  template <class Scanner>
  [[nodiscard, gnu::always_inline]] bool Measure(Scanner& line, scan::Stop stop,
                                                 std::size_t from,
                                                 std::size_t offset, Held held,
                                                 std::size_t& end);
  [[nodiscard]] bool Hold(std::string_view bytes, std::size_t slack);
  [[nodiscard, gnu::noinline]] bool HoldMore(std::string_view bytes,
                                             std::size_t slack);
  [[nodiscard, gnu::noinline]] bool GrowHeld(std::size_t n, std::size_t slack);
  [[nodiscard]] std::error_code Fail(std::error_code e);
  void Clear();
  [[nodiscard]] std::error_code WriteOut();
  template <class Scanner>
  [[nodiscard]] std::error_code WriteOutWith();
  template <class Scanner>
  [[nodiscard]] std::error_code WriteOut(Scanner& lines, std::string_view text,
                                         std::size_t from, std::size_t end);
  template <bool kLayout, class Scanner>
  [[nodiscard, gnu::always_inline]] bool WriteLine(Scanner& lines,
                                                   std::string_view text,
                                                   std::size_t end,
                                                   std::size_t& at,
                                                   std::size_t& above);
  template <class Scanner>
  static std::size_t TabsBelow(Scanner& lines, std::string_view text,
                               std::size_t at, std::size_t end);
  template <class Scanner>
  [[gnu::always_inline]] bool TrailingIsCell(std::size_t tabs) const;
  template <class Scanner>
  [[gnu::always_inline]] std::size_t ColumnCells(std::size_t tabs) const;
  template <class Scanner>
  [[gnu::always_inline]] bool TakeTrailing(std::size_t k,
                                           std::string_view bytes,
                                           scan::Stop& stop,
                                           bool& trailing) const;
  template <class Scanner>
  [[gnu::always_inline]] static std::size_t NextCellWidth(Scanner& cells,
                                                          std::string_view text,
                                                          std::size_t& at);
  template <class Scanner>
  [[nodiscard]] bool WriteLines(Scanner& lines, std::string_view text,
                                std::size_t from, std::size_t end);
  [[nodiscard, gnu::always_inline]] bool Emit(io::Writer& out,
                                              std::string_view bytes);
  [[gnu::noinline]] bool Failed(std::error_code e);
  template <bool kLayout>
  [[nodiscard, gnu::always_inline]] bool EmitCell(
      io::Writer& out, const Layout& s, std::size_t k, std::size_t widest,
      std::string_view text, std::size_t at, scan::Stop stop, bool& cell_out);
  [[nodiscard, gnu::always_inline]] bool StoreCell(io::Writer& out, bool bar,
                                                   std::string_view text,
                                                   std::size_t at,
                                                   std::size_t end,
                                                   std::size_t padding);
  [[nodiscard]] bool EmitPadding(std::size_t n);
  [[nodiscard]] bool EmitLongPadding(std::size_t n);
  [[nodiscard]] bool EmitRun(std::string_view run, std::size_t n);
  // The spaces EmitRun() takes a fill of spaces from.
  static constexpr std::string_view kSpaces =
      "                                                                ";
  [[nodiscard]] std::error_code PopWriteError();

  ColumnAligner& self_;
  io::Writer& out_;
  const AlignerSettings settings_;
  const Paths* const paths_;  // null when every option is off
  const bool popcount_;       // the processor counts bits, asked once
  // The buffers begin inside the aligner, so that a short table needs no
  // heap.
  io::SmallBuffer<char, 256> text_;  // collected lines not written out yet
  bool open_ = false;                // text_ ends in an unfinished line,
  std::size_t open_at_ = 0;          // which begins there
  // When it is as long as the held text, the held text is an unfinished
  // line found to have no tab. Set only to the held text's size, which
  // grows until Clear() zeroes both.
  std::size_t tabless_ = 0;
  // The column cells of the last two lines taken. Of the last one's cells
  // that no block from above reaches: the cell width of the first, and
  // where the others begin, in the held text, and end, to be measured if
  // the line below reaches them.
  std::size_t above_ = 0;
  std::size_t last_ = 0;
  std::size_t first_new_width_ = 0;
  std::size_t new_cells_ = 0;
  std::size_t new_cells_end_ = 0;
  bool well_formed_ = true;       // no cell held counted by decoding
  bool writing_ = false;          // inside a write or flush
  std::error_code error_;         // the first failure, until Flush()
  std::error_code write_error_;   // the failure that ended a write-out
  std::string_view write_;        // WriteOne()'s bytes, for WriteAll()
  io::WriteResult long_write_;    // the last WriteAll()'s
  std::size_t short_writes_ = 0;  // of up to 64 bytes, until the room
  // The room for small writes, once made; from malloc(), as the buffers'
  // memory is.
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> room_;
  io::SmallBuffer<char, 64> pad_;  // pad_char repeated, for padding runs
  BlockWidths widths_;             // of each numbered block's widest cell
  BlockNumbers numbers_;
};

}  // namespace logtable::text

#endif  // LOGTABLE_UTILS_TEXT_ALIGNER_CORE_HPP_
