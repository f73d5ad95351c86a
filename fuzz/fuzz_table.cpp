// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Fuzzes the table printer against the tests' plain model of its output
// rules, and its failure handling against the writes of the full table.
//
// The input is the message. A hash of it picks a write k and whether that
// write fails or falls short. Then the input is aligned as a table of its
// own, with settings drawn from the hash, every option among them, in two
// writes cut where the hash says, against the model.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/recording_writer.hpp"
#include "tests/support/table_model.hpp"
#include "utils/io/writer.hpp"
#include "utils/system/log_model.hpp"
#include "utils/text/column_aligner.hpp"
#include "utils/text/format.hpp"

namespace {

using logtable_test::Fault;
using logtable_test::RecordingWriter;

std::string Join(const std::vector<std::string>& writes, std::size_t n) {
  std::string all;
  for (std::size_t i = 0; i < n && i < writes.size(); ++i) all += writes[i];
  return all;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// Settings drawn from bits of a hash.
logtable::text::AlignerSettings SettingsFrom(std::uint64_t h) {
  const auto take = [&h](unsigned bits) {
    const auto v = static_cast<unsigned>(h & ((1U << bits) - 1));
    h >>= bits;
    return v;
  };
  logtable::text::AlignerSettings s;
  s.min_width = take(3);
  s.padding = take(2);
  const unsigned tab = take(2);
  s.tab_width = tab == 3 ? 8 : tab;
  s.right_columns = take(8);
  s.pad_char = " .\t\t"[take(2)];
  s.bars = take(1) != 0;
  s.width = take(1) != 0 ? logtable::text::CellWidth::kTerminal
                         : logtable::text::CellWidth::kCodePoints;
  s.escapes = take(1) != 0;
  s.right_all = take(3) == 0;
  s.drop_empty = take(1) != 0;
  s.right_trailing = take(1) != 0;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  const auto lm = logtable::system::NewLogModel(message);

  RecordingWriter full;
  Check(!logtable::system::WriteTable(lm, full));
  Check(Join(full.writes, full.writes.size()) ==
        logtable_test::ModelTable(message));

  std::uint64_t hash = 1469598103934665603ULL;
  for (std::size_t i = 0; i < size; ++i)
    hash = (hash ^ data[i]) * 1099511628211ULL;
  const Fault fault = hash & 1 ? Fault::kShort : Fault::kFail;
  const std::size_t k = (hash >> 1) % (full.writes.size() + 1);

  // The same steps as the printer, on an aligner of our own, so a further
  // flush can be tried.
  RecordingWriter out(fault, k);
  logtable::text::ColumnAligner aligner(
      out, {.min_width = 0, .padding = 3, .pad_char = ' ', .bars = true});
  const std::string_view args[] = {message};
  (void)logtable::text::Fprintf(aligner, "Log Type\tMessage\n");
  (void)logtable::text::Fprintf(aligner, "INFO\t%s\n", args);
  const std::error_code e = aligner.Flush();

  if (k == full.writes.size()) {
    Check(!e && out.writes == full.writes);
  } else {
    std::string want = Join(full.writes, k);
    if (fault == Fault::kShort) {
      want += full.writes[k].substr(0, full.writes[k].size() / 2);
      Check(e == logtable::io::ShortWrite());
    } else {
      Check(e == logtable_test::kFaultError);
    }
    Check(Join(out.writes, out.writes.size()) == want);
  }
  const std::size_t written = out.writes.size();
  Check(!aligner.Flush() && out.writes.size() == written);

  const logtable::text::AlignerSettings settings = SettingsFrom(hash >> 16);
  const std::size_t cut = (hash >> 48) % (size + 1);
  RecordingWriter table;
  logtable::text::ColumnAligner own(table, settings);
  (void)own.Write(std::string_view(message).substr(0, cut));
  (void)own.Write(std::string_view(message).substr(cut));
  Check(!own.Flush());
  Check(Join(table.writes, table.writes.size()) ==
        logtable_test::ModelAlign(message, settings));
  return 0;
}
