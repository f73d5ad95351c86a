// Standard output on Windows: WriteFile on the standard output handle, or
// WriteConsoleW when that handle is a console. The C runtime is never used,
// so no text mode adds carriage returns and no invalid-descriptor handler
// can end the process.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "utils/io/stdout.hpp"
#include "utils/text/utf8.hpp"

namespace utils::io {
namespace {

// The most one WriteFile is asked for: its count is a DWORD.
constexpr std::size_t kMaxChunk = 1 << 30;

// The most one WriteConsoleW is asked for, in UTF-16 units: consoles of
// older Windows refuse large buffers.
constexpr std::size_t kMaxConsoleUnits = 8192;

std::error_code Error(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

WriteResult WriteToFile(HANDLE h, std::string_view bytes) {
  WriteResult r;
  while (r.written < bytes.size()) {
    const std::size_t left = std::min(bytes.size() - r.written, kMaxChunk);
    DWORD n = 0;
    if (!WriteFile(h, bytes.data() + r.written, static_cast<DWORD>(left), &n,
                   nullptr)) {
      r.error = Error(GetLastError());
      break;
    }
    if (n == 0) break;  // took nothing and said nothing: a short write
    r.written += n;
  }
  return r;
}

// A console shows characters, not bytes: the text goes to it as UTF-16,
// each byte that is not UTF-8 as U+FFFD, and what it took is counted back
// in bytes of the UTF-8 given.
WriteResult WriteToConsole(HANDLE h, std::string_view bytes) {
  const std::u16string units = text::ToUtf16(bytes);
  std::size_t done = 0;
  WriteResult r;
  while (done < units.size()) {
    std::size_t n = std::min(units.size() - done, kMaxConsoleUnits);
    // A surrogate pair never straddles two calls.
    if (done + n < units.size() && IS_HIGH_SURROGATE(units[done + n - 1])) {
      --n;
    }
    DWORD taken = 0;
    if (!WriteConsoleW(h, reinterpret_cast<const wchar_t*>(units.data() + done),
                       static_cast<DWORD>(n), &taken, nullptr)) {
      r.error = Error(GetLastError());
      break;
    }
    if (taken == 0) break;
    done += taken;
  }
  r.written = done == units.size() ? bytes.size()
                                   : text::Utf8LengthOfUtf16Prefix(bytes, done);
  return r;
}

}  // namespace

// Windows has no signals for a failed write.
StdoutWriter::StdoutWriter() = default;
StdoutWriter::~StdoutWriter() = default;

WriteResult StdoutWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return {};
  const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  // No handle at all: the process was started without standard output.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) {
    return {0, Error(ERROR_INVALID_HANDLE)};
  }
  DWORD mode;
  if (GetConsoleMode(h, &mode)) return WriteToConsole(h, bytes);
  return WriteToFile(h, bytes);
}

}  // namespace utils::io
