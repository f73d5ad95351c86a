// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// RecordingWriter keeps every write apart, and can fail or fall short at a
// chosen write, so tests can see exactly how output was cut into writes and
// what happens when one of them goes wrong. DiscardingWriter keeps nothing.

#ifndef LOGTABLE_TESTS_SUPPORT_RECORDING_WRITER_HPP_
#define LOGTABLE_TESTS_SUPPORT_RECORDING_WRITER_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "utils/io/writer.hpp"

namespace logtable_test {

enum class Fault {
  kNone,
  kFail,   // the write takes nothing and returns kFaultError
  kShort,  // the write takes half of what it is given, and says nothing
};

inline const std::error_code kFaultError =
    std::make_error_code(std::errc::io_error);

class RecordingWriter final : public logtable::io::Writer {
 public:
  RecordingWriter() = default;
  // The write numbered at (from 0) meets fault; all others succeed.
  RecordingWriter(Fault fault, std::size_t at) : fault_(fault), at_(at) {}

  logtable::io::WriteResult DoWrite(std::string_view bytes) override {
    const bool faulty = fault_ != Fault::kNone && calls_++ == at_;
    if (faulty && fault_ == Fault::kFail) return {0, kFaultError};
    if (faulty) bytes = bytes.substr(0, bytes.size() / 2);
    writes.emplace_back(bytes);
    sources.push_back(bytes.data());
    return {bytes.size(), {}};
  }

  // With join_gathered set, a gathered write is one write of the pieces
  // joined, as a sink with a gathering system call takes it.
  logtable::io::WriteResult WriteGathered(
      std::span<const std::string_view> pieces) override {
    if (!join_gathered) return Writer::WriteGathered(pieces);
    std::string all;
    for (std::string_view p : pieces) all += p;
    return DoWrite(all);
  }

  std::string Joined() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }

  bool join_gathered = false;
  std::vector<std::string> writes;   // what each write took
  std::vector<const char*> sources;  // where each write's bytes lay

 private:
  Fault fault_ = Fault::kNone;
  std::size_t at_ = 0;
  std::size_t calls_ = 0;
};

// Takes everything and keeps nothing.
class DiscardingWriter final : public logtable::io::Writer {
 public:
  logtable::io::WriteResult DoWrite(std::string_view bytes) override {
    return {bytes.size(), {}};
  }
};

}  // namespace logtable_test

#endif  // LOGTABLE_TESTS_SUPPORT_RECORDING_WRITER_HPP_
