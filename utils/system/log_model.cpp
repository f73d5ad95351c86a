// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/system/log_model.hpp"

#include <utility>

#include "utils/io/stdout.hpp"
#include "utils/text/column_aligner.hpp"
#include "utils/text/format.hpp"

namespace logtable::system {
namespace {

using namespace std::literals;

constexpr text::AlignerSettings kTableLayout{
    .min_width = 0, .padding = 3, .pad_char = ' ', .bars = true};

}  // namespace

LogModel NewLogModel(std::string msg) { return LogModel{std::move(msg)}; }

std::error_code LogModel::Print() const {
  // The table is many small writes, and nothing else runs while they go
  // out: SIGPIPE and SIGXFSZ are blocked once for all of them.
  io::StdoutWriter out(io::StdoutWriter::Signals::kForLifetime);
  return WriteTable(*this, out);
}

std::error_code WriteTable(const LogModel& lm, io::Writer& out) {
  text::ColumnAligner aligner(out, kTableLayout);
  // A failure here is kept by the aligner and comes back from Flush().
  (void)text::Fprintf(aligner, "Log Type\tMessage\n"sv);
  const std::string_view message[] = {lm.Message};
  (void)text::Fprintf(aligner, "INFO\t%s\n"sv, message);
  return aligner.Flush();
}

}  // namespace logtable::system
