// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tools/align/input.hpp"

namespace logtable::align {

// Wraps POSIX descriptors as Input: a negative one marks a failed open and reads as empty, and an
// open, read or write that a signal interrupts is made again.
Input Input::Standard() { return {STDIN_FILENO, false}; }

Input Input::Open(const char* path, std::error_code& e) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) e.assign(errno, std::generic_category());
  // Owned only on success, so the destructor never closes descriptor -1.
  return {fd, fd >= 0};
}

Input::~Input() {
  if (owned_) (void)::close(fd_);
}

ReadResult Input::Read(std::span<char> into) const {
  if (fd_ < 0) return {};
  for (;;) {
    const ssize_t n = ::read(fd_, into.data(), into.size());
    if (n >= 0) return {static_cast<std::size_t>(n), {}};
    if (errno != EINTR) return {0, {errno, std::generic_category()}};
  }
}

void WriteToStandardError(std::string_view message) {
  while (!message.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, message.data(), message.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // A partial write goes round again with the rest: 10 bytes taken of 30 leave 20.
    message.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace logtable::align
