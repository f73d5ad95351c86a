// Fuzzes the table printer against a deliberately plain model of its output
// rules, and its failure handling against the writes of the full table.
//
// The input is the message. A hash of it picks a write k and whether that
// write fails or falls short.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/recording_writer.hpp"
#include "utils/io/writer.hpp"
#include "utils/system/log_model.hpp"
#include "utils/text/column_aligner.hpp"
#include "utils/text/format.hpp"

namespace {

// ---- The model: whole lines, cells split at tabs, blocks found by looking
// up and down, widths counted from the UTF-8 table of well-formed bytes.

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == sep) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool In(unsigned char b, int lo, int hi) { return b >= lo && b <= hi; }

// The length of the well-formed sequence at s[i], or 0.
std::size_t WellFormed(const std::string& s, std::size_t i) {
  auto at = [&](std::size_t j) -> int {
    return j < s.size() ? static_cast<unsigned char>(s[j]) : -1;
  };
  const int b = at(i);
  auto cont = [&](std::size_t j, int lo, int hi) {
    return at(j) >= lo && at(j) <= hi;
  };
  if (b >= 0 && b <= 0x7F) return 1;
  if (In(b, 0xC2, 0xDF) && cont(i + 1, 0x80, 0xBF)) return 2;
  if (b == 0xE0 && cont(i + 1, 0xA0, 0xBF) && cont(i + 2, 0x80, 0xBF)) return 3;
  if ((In(b, 0xE1, 0xEC) || In(b, 0xEE, 0xEF)) && cont(i + 1, 0x80, 0xBF) &&
      cont(i + 2, 0x80, 0xBF)) {
    return 3;
  }
  if (b == 0xED && cont(i + 1, 0x80, 0x9F) && cont(i + 2, 0x80, 0xBF)) return 3;
  if (b == 0xF0 && cont(i + 1, 0x90, 0xBF) && cont(i + 2, 0x80, 0xBF) &&
      cont(i + 3, 0x80, 0xBF)) {
    return 4;
  }
  if (In(b, 0xF1, 0xF3) && cont(i + 1, 0x80, 0xBF) && cont(i + 2, 0x80, 0xBF) &&
      cont(i + 3, 0x80, 0xBF)) {
    return 4;
  }
  if (b == 0xF4 && cont(i + 1, 0x80, 0x8F) && cont(i + 2, 0x80, 0xBF) &&
      cont(i + 3, 0x80, 0xBF)) {
    return 4;
  }
  return 0;
}

std::size_t Characters(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const std::size_t len = WellFormed(s, i);
    i += len == 0 ? 1 : len;
  }
  return n;
}

std::string ModelTable(const std::string& message) {
  const std::string text = "Log Type\tMessage\nINFO\t" + message + "\n";
  std::vector<std::string> raw = Split(text, '\n');
  raw.pop_back();  // the text ends with a line feed
  std::vector<std::vector<std::string>> lines;
  for (const std::string& l : raw) lines.push_back(Split(l, '\t'));
  auto columns = [&](std::size_t i) { return lines[i].size() - 1; };

  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t k = 0; k < columns(i); ++k) {
      std::size_t first = i;
      while (first > 0 && columns(first - 1) > k) --first;
      std::size_t last = i;
      while (last + 1 < lines.size() && columns(last + 1) > k) ++last;
      std::size_t width = 0;
      for (std::size_t j = first; j <= last; ++j) {
        width = std::max(width, Characters(lines[j][k]) + 3);
      }
      if (k > 0) out += '|';
      out += lines[i][k];
      out += std::string(width - Characters(lines[i][k]), ' ');
    }
    if (columns(i) > 0) out += '|';
    out += lines[i].back();
    out += '\n';
  }
  return out;
}

// ---- The printer's own steps, into a Writer that can fail at write k.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  const auto lm = utils::system::NewLogModel(message);

  RecordingWriter full;
  Check(!utils::system::WriteTable(lm, full));
  Check(Join(full.writes, full.writes.size()) == ModelTable(message));

  std::uint64_t hash = 1469598103934665603ULL;
  for (std::size_t i = 0; i < size; ++i)
    hash = (hash ^ data[i]) * 1099511628211ULL;
  const Fault fault = hash & 1 ? Fault::kShort : Fault::kFail;
  const std::size_t k = (hash >> 1) % (full.writes.size() + 1);

  // The same steps as the printer, on an aligner of our own, so a further
  // flush can be tried.
  RecordingWriter out(fault, k);
  utils::text::ColumnAligner aligner(
      out, {.min_width = 0, .padding = 3, .pad_char = ' ', .bars = true});
  const std::string_view args[] = {message};
  (void)utils::text::Fprintf(aligner, "Log Type\tMessage\n");
  (void)utils::text::Fprintf(aligner, "INFO\t%s\n", args);
  const std::error_code e = aligner.Flush();

  if (k == full.writes.size()) {
    Check(!e && out.writes == full.writes);
  } else {
    std::string want = Join(full.writes, k);
    if (fault == Fault::kShort) {
      want += full.writes[k].substr(0, full.writes[k].size() / 2);
      Check(e == utils::io::ShortWrite());
    } else {
      Check(e == logtable_test::kFaultError);
    }
    Check(Join(out.writes, out.writes.size()) == want);
  }
  const std::size_t written = out.writes.size();
  Check(!aligner.Flush() && out.writes.size() == written);
  return 0;
}
