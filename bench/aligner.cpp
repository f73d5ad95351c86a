// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// bench_aligner SHAPE KIND [MIB [PIECE]]: aligns a text of that shape and
// size (1 MiB unless MIB says otherwise) once, with padding 2 and no bars,
// into a sink that keeps nothing: by ColumnAligner through a BufferedWriter
// of 64 KiB, given the text in one write or in writes of PIECE bytes (KIND
// aligner; terminal, escapes or terminal+escapes for those options too),
// or by the quick aligner of bench/quick_aligner.hpp (KIND quick). Under
// callgrind with collection limited to RunAligner or RunQuick, as
// bench/aligner.sh does, that gives each one's instructions per byte, which
// repeat exactly from run to run.
// bench_aligner --list names the shapes; bench_aligner --check compares the
// two outputs for every shape and says which differ; bench_aligner --text
// SHAPE [MIB] writes the text of a shape to standard output.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/messages.hpp"
#include "bench/quick_aligner.hpp"
#include "utils/io/buffered_writer.hpp"
#include "utils/text/column_aligner.hpp"

namespace {

constexpr logtable::text::AlignerSettings kSettings{.padding = 2};

// Keeps nothing, or all of it when keep is set.
class Sink final : public logtable::io::Writer {
 public:
  explicit Sink(std::string* keep = nullptr) : keep_(keep) {}
  logtable::io::WriteResult DoWrite(std::string_view bytes) override {
    if (keep_ != nullptr) keep_->append(bytes);
    return {bytes.size(), {}};
  }

 private:
  std::string* keep_;
};

void KeepOrDrop(const char* p, std::size_t n, void* to) {
  if (to != nullptr) static_cast<std::string*>(to)->append(p, n);
}

[[gnu::noinline]] bool RunAligner(
    const std::string& text, Sink& sink, std::size_t piece = 0,
    const logtable::text::AlignerSettings& settings = kSettings) {
  logtable::io::BufferedWriter buffered(sink);
  logtable::text::ColumnAligner aligner(buffered, settings);
  bool taken = true;
  if (piece == 0) {
    taken = aligner.Write(text).written == text.size();
  } else {
    for (std::size_t at = 0; at < text.size(); at += piece) {
      const std::string_view p(text.data() + at,
                               std::min(piece, text.size() - at));
      taken = aligner.Write(p).written == p.size() && taken;
    }
  }
  const bool flushed = !aligner.Flush();
  return taken && flushed && !buffered.Flush();
}

[[gnu::noinline]] void RunQuick(const std::string& text, QuickOut& out) {
  QuickAlign(text.data(), text.size(), kSettings.padding, kSettings.bars, &out);
  out.sink(out.buf, out.n, out.to);
}

std::string Aligned(const std::string& text, std::size_t piece) {
  std::string kept;
  Sink sink(&kept);
  if (!RunAligner(text, sink, piece)) std::abort();
  return kept;
}

std::string QuickAligned(const std::string& text) {
  std::string kept;
  static QuickOut out;
  out = {{}, 0, KeepOrDrop, &kept};
  RunQuick(text, out);
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  const auto& shapes = logtable_bench::AlignerShapes();
  if (argc >= 3 && std::strcmp(argv[1], "--text") == 0) {
    const std::size_t mib = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
    for (const auto& shape : shapes) {
      if (std::strcmp(shape.name, argv[2]) != 0) continue;
      const std::string text = shape.make(mib * logtable_bench::kMiB);
      return std::fwrite(text.data(), 1, text.size(), stdout) == text.size()
                 ? 0
                 : 1;
    }
    return 2;
  }
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& shape : shapes) std::printf("%s\n", shape.name);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
    int differ = 0;
    for (const auto& shape : shapes) {
      const std::string text = shape.make(logtable_bench::kMiB);
      const std::string quick = QuickAligned(text);
      for (std::size_t piece : {0, 1, 7, 64}) {
        if (Aligned(text, piece) != quick) {
          std::printf("the outputs differ for %s in writes of %zu\n",
                      shape.name, piece);
          differ = 1;
        }
      }
    }
    return differ;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s SHAPE aligner|terminal|escapes|terminal+escapes|"
                 "quick [MIB [PIECE]] | --list | "
                 "--check\n",
                 argv[0]);
    return 2;
  }
  const std::size_t mib = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
  const std::size_t size = mib * logtable_bench::kMiB;
  for (const auto& shape : shapes) {
    if (std::strcmp(shape.name, argv[1]) != 0) continue;
    const std::string text = shape.make(size);
    if (std::strcmp(argv[2], "quick") == 0) {
      static QuickOut out;
      out = {{}, 0, KeepOrDrop, nullptr};
      RunQuick(text, out);
      return 0;
    }
    logtable::text::AlignerSettings settings = kSettings;
    const std::string_view kind = argv[2];
    if (kind == "terminal" || kind == "terminal+escapes") {
      settings.width = logtable::text::CellWidth::kTerminal;
    }
    if (kind == "escapes" || kind == "terminal+escapes") {
      settings.escapes = true;
    }
    Sink sink;
    const std::size_t piece = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 0;
    return RunAligner(text, sink, piece, settings) ? 0 : 1;
  }
  std::fprintf(stderr, "no shape %s\n", argv[1]);
  return 2;
}
