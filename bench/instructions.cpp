// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// instructions SHAPE [MIB]: prints the table of a message of that shape and
// size (1 MiB unless MIB says otherwise) once, into a Writer that keeps
// nothing; instructions --list names the shapes. Run under callgrind with its
// collection limited to WriteTable, as bench/instructions.sh does, it gives the
// printer's instructions per byte of message, which repeat exactly from run to
// run.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/messages.hpp"
#include "utils/system/log_model.hpp"

namespace {

class NullWriter final : public logtable::io::Writer {
 public:
  logtable::io::WriteResult DoWrite(std::string_view bytes) override {
    return {bytes.size(), {}};
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SHAPE [MIB] | --list\n", argv[0]);
    return 2;
  }
  if (std::strcmp(argv[1], "--list") == 0) {
    for (const auto& shape : logtable_bench::Shapes()) {
      std::printf("%s\n", shape.name);
    }
    return 0;
  }
  const std::size_t size = (argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1) *
                           logtable_bench::kMiB;
  for (const auto& shape : logtable_bench::Shapes()) {
    if (std::strcmp(shape.name, argv[1]) != 0) continue;
    const auto lm = logtable::system::NewLogModel(shape.make(size));
    NullWriter out;
    return logtable::system::WriteTable(lm, out) ? 1 : 0;
  }
  std::fprintf(stderr, "no shape %s\n", argv[1]);
  return 2;
}
