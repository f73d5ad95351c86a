// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Standard output on Windows: WriteFile on the standard output handle, or
// WriteConsoleW when that handle is a console. The C runtime is never used,
// so no text mode adds carriage returns and no invalid-descriptor handler
// can end the process.

#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "utils/io/stdout.hpp"
#include "utils/io/stdout_windows.hpp"

namespace logtable::io {
namespace {

// The most one WriteFile is asked for: its count is a DWORD.
constexpr std::size_t kMaxChunk = 1 << 30;

std::error_code Error(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

// Where the next chunk of at most kConsoleChunk bytes of rest ends: before
// a sequence that the chunk's end would cut. A sequence is at most 4 bytes,
// so only a lead byte among the chunk's last 3 can begin one that goes on
// past its end; what follows a whole sequence is its own, and a stray
// continuation byte shows as U+FFFD in whichever chunk it falls.
std::size_t ChunkSize(std::string_view rest) {
  using windows::kConsoleChunk;
  if (rest.size() <= kConsoleChunk) return rest.size();
  for (std::size_t back = 1; back <= 3; ++back) {
    const auto c = static_cast<unsigned char>(rest[kConsoleChunk - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    // The most bytes a sequence that begins with c can have.
    const std::size_t most = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return most > back ? kConsoleChunk - back : kConsoleChunk;
  }
  return kConsoleChunk;
}

// A pipe in no-wait mode takes nothing, and says so with success, while it
// is full.
bool IsNoWaitPipe(HANDLE h) {
  DWORD state = 0;
  return GetFileType(h) == FILE_TYPE_PIPE &&
         GetNamedPipeHandleStateW(h, &state, nullptr, nullptr, nullptr, nullptr,
                                  0) &&
         (state & PIPE_NOWAIT) != 0;
}

}  // namespace

WriteResult windows::WriteToFile(HANDLE h, std::string_view bytes,
                                 FileWrite write) {
  WriteResult r;
  while (r.written < bytes.size()) {
    const std::size_t left = std::min(bytes.size() - r.written, kMaxChunk);
    DWORD n = 0;
    if (!write(h, bytes.data() + r.written, static_cast<DWORD>(left), &n,
               nullptr)) {
      r.error = Error(GetLastError());
      break;
    }
    if (n == 0) {
      // The reader of a full no-wait pipe is slow, not gone: a reader that
      // has gone makes WriteFile fail.
      if (IsNoWaitPipe(h)) {
        Sleep(1);
        continue;
      }
      break;  // took nothing and said nothing: a short write
    }
    r.written += n;
  }
  return r;
}

// A console shows characters, not bytes: the text goes to it as UTF-16.
// A chunk of bytes never makes more UTF-16 units than it has bytes.
WriteResult windows::WriteToConsole(HANDLE h, std::string_view bytes,
                                    ConsoleWrite write) {
  wchar_t units[kConsoleChunk];
  WriteResult r;
  while (r.written < bytes.size()) {
    const std::string_view rest = bytes.substr(r.written);
    const std::size_t size = ChunkSize(rest);
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, rest.data(), static_cast<int>(size),
                            units, static_cast<int>(kConsoleChunk));
    if (count <= 0) {
      r.error = Error(GetLastError());
      break;
    }
    for (DWORD done = 0; done < static_cast<DWORD>(count);) {
      DWORD taken = 0;
      if (!write(h, units + done, static_cast<DWORD>(count) - done, &taken,
                 nullptr)) {
        r.error = Error(GetLastError());
        return r;
      }
      if (taken == 0) return r;  // a short write
      done += taken;
    }
    r.written += size;
  }
  return r;
}

// There are no signals to block on Windows.
StdoutWriter::StdoutWriter(Signals signals) : signals_(signals) {}

StdoutWriter::~StdoutWriter() = default;

WriteResult StdoutWriter::DoWrite(std::string_view bytes) {
  if (bytes.empty()) return {};
  const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  // No handle at all: the process was started without standard output.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) {
    return {0, Error(ERROR_INVALID_HANDLE)};
  }
  DWORD mode;
  if (GetConsoleMode(h, &mode)) {
    return windows::WriteToConsole(h, bytes, WriteConsoleW);
  }
  return windows::WriteToFile(h, bytes, WriteFile);
}

}  // namespace logtable::io
