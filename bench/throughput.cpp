// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Bytes per second of the table printer (formatted write, aligner and flush)
// into an in-memory Writer, for each message shape at 1 MiB and 64 MiB, with
// memcpy of the same bytes as the ceiling.
//
// malloc is told to keep freed memory: otherwise it hands blocks of 32 MiB
// and more back to the kernel on every free, and each 64 MiB run would time
// the kernel's page faults for fresh memory where each 1 MiB run reuses
// its heap, which says nothing about how the printer's work grows.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <string>

#include "bench/messages.hpp"
#include "utils/system/log_model.hpp"

namespace {

using logtable_bench::kMiB;

class MemoryWriter final : public logtable::io::Writer {
 public:
  logtable::io::WriteResult DoWrite(std::string_view bytes) override {
    out.append(bytes);
    return {bytes.size(), {}};
  }
  std::string out;
};

std::string SizeName(std::size_t size) {
  return std::to_string(size / kMiB) + "MiB";
}

void RegisterAll() {
  for (std::size_t size : {kMiB, 64 * kMiB}) {
    benchmark::RegisterBenchmark(
        ("memcpy/" + SizeName(size)).c_str(), [size](benchmark::State& state) {
          const std::string from(size, 'x');
          std::string to(size, '\0');
          for (auto _ : state) {
            std::memcpy(to.data(), from.data(), size);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
          }
          state.SetBytesProcessed(state.iterations() *
                                  static_cast<std::int64_t>(size));
        });
    for (const auto& shape : logtable_bench::Shapes()) {
      benchmark::RegisterBenchmark(
          (std::string(shape.name) + "/" + SizeName(size)).c_str(),
          [size, &shape](benchmark::State& state) {
            const auto lm = logtable::system::NewLogModel(shape.make(size));
            MemoryWriter out;
            for (auto _ : state) {
              out.out.clear();
              const std::error_code e = logtable::system::WriteTable(lm, out);
              benchmark::DoNotOptimize(e);
            }
            state.SetBytesProcessed(state.iterations() *
                                    static_cast<std::int64_t>(size));
          })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
