// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "tools/align/input.hpp"

namespace logtable::align {

// Wraps C runtime descriptors as Input, in binary mode so that CR LF and Ctrl-Z reach the caller
// unchanged, while messages go to the standard error handle through WriteFile.
Input Input::Standard() {
  (void)_setmode(0, _O_BINARY);  // bytes as they are
  return {0, false};
}

Input Input::Open(const char* path, std::error_code& e) {
  const int fd = _open(path, _O_RDONLY | _O_BINARY);
  if (fd < 0) e.assign(errno, std::generic_category());
  return {fd, fd >= 0};
}

Input::~Input() {
  if (owned_) (void)_close(fd_);
}

ReadResult Input::Read(std::span<char> into) const {
  if (fd_ < 0) return {};
  // _read returns its count as an int, so a larger span is filled up to INT_MAX at most and the
  // caller's next Read() goes on from there.
  const unsigned int size =
      into.size() > INT_MAX ? INT_MAX : static_cast<unsigned int>(into.size());
  const int n = _read(fd_, into.data(), size);
  if (n >= 0) return {static_cast<std::size_t>(n), {}};
  return {0, {errno, std::generic_category()}};
}

void WriteToStandardError(std::string_view message) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  while (!message.empty()) {
    DWORD n = 0;
    // A DWORD has 32 bits: capping before the cast keeps a longer size from being cut, and the
    // loop sends the rest.
    const DWORD size = message.size() > 0x10000000
                           ? 0x10000000
                           : static_cast<DWORD>(message.size());
    if (!WriteFile(err, message.data(), size, &n, nullptr) || n == 0) return;
    message.remove_prefix(n);
  }
}

}  // namespace logtable::align
