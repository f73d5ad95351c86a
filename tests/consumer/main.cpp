// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// A program of someone else's that uses every public header of an
// installed logtable, beside headers of its own with the same names as two
// of them (shadow/utils/io/writer.hpp, shadow/utils/text/format.hpp), which
// come first on its include path. logtable's own it names with the
// logtable/ prefix; the log model by the name the README gives.

#include <logtable/utils/config.hpp>
#include <logtable/utils/io/buffer.hpp>
#include <logtable/utils/io/buffered_writer.hpp>
#include <logtable/utils/io/stdout.hpp>
#include <logtable/utils/io/writer.hpp>
#include <logtable/utils/system/log_model.hpp>
#include <logtable/utils/text/column_aligner.hpp>
#include <logtable/utils/text/format.hpp>
#include <logtable/utils/text/utf8.hpp>
#include <logtable/utils/version.hpp>
#include <string>
#include <string_view>

#include "utils/io/writer.hpp"  // the consumer's own
#include "utils/system/log_model.hpp"
#include "utils/text/format.hpp"  // the consumer's own

static_assert(LOGTABLE_VERSION == LOGTABLE_VERSION_MAJOR * 10000 +
                                      LOGTABLE_VERSION_MINOR * 100 +
                                      LOGTABLE_VERSION_PATCH);

namespace {

// A writer of the consumer's: keeps what it is given.
class Keep final : public logtable::io::Writer {
 public:
  std::string text;

 private:
  logtable::io::WriteResult DoWrite(std::string_view bytes) override {
    text.append(bytes);
    return {bytes.size(), {}};
  }
};

// The table through a buffered writer, the aligner and formatted writing.
bool AlignedTable() {
  Keep kept;
  logtable::io::BufferedWriter buffered(kept, 64);
  logtable::text::ColumnAligner aligner(buffered, {.padding = 3, .bars = true});
  const std::string_view args[] = {"h\xC3\xA9llo"};
  if (logtable::text::Fprintf(aligner, "a\t%s\nbb\tc\n", args) ||
      aligner.Flush() || buffered.Flush()) {
    return false;
  }
  return kept.text == "a    |h\xC3\xA9llo\nbb   |c\n" &&
         logtable::text::CountCharacters("h\xC3\xA9llo") == 5 &&
         logtable::text::Decode("\xC3\xA9").code_point == U'\u00E9';
}

}  // namespace

int main() {
  consumer::io::Writer own;
  own.lines = consumer::text::Format();
  const auto lm = logtable::system::NewLogModel("from an installed logtable");
  Keep table;
  if (!AlignedTable() || logtable::system::WriteTable(lm, table) ||
      std::string(LOGTABLE_VERSION_STRING).empty() || own.lines != 2) {
    return 1;
  }
  // Standard output, blocking SIGPIPE and SIGXFSZ once for both writes.
  logtable::io::StdoutWriter out(
      logtable::io::StdoutWriter::Signals::kForLifetime);
  const std::string_view lines[] = {
      std::string_view(table.text).substr(0, table.text.find('\n') + 1),
      std::string_view(table.text).substr(table.text.find('\n') + 1)};
  // Then the same table again, as Print() writes it.
  return logtable::io::WriteExactly(out, lines) || lm.Print() ? 1 : 0;
}
