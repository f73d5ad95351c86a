// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/os.hpp"

namespace logtable_test {
namespace {

namespace fs = std::filesystem;

// Win32 backing for tests that need standard output in a particular state. Open() turns a Sink
// into the handle to write to plus whatever is needed to read the result back, and Drain() closes
// the one and collects the other. StdoutRedirect applies that pair to this process by swapping its
// standard handle, RunIn() to a child process that inherits the handle. Both must keep the Opened
// in place between the two calls, because a reader thread may hold a reference to it.
constexpr DWORD kRunTimeLimitMs = 60'000;

// Under wine the Unix file system is drive Z:.
const wchar_t kFullDevice[] = L"Z:\\dev\\full";

std::error_code Error(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

// Converts in two passes, the first only measuring. The length is passed explicitly, so no
// terminator is counted; empty input measures 0 and gives an empty string.
std::wstring Wide(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(),
                      static_cast<int>(wide.size()));
  return wide;
}

// Reads until end of file or a failed read. On a pipe that means until every write handle is
// closed, so callers must close their own write end first or this blocks.
std::string ReadAll(HANDLE h) {
  std::string all;
  char buf[4096];
  DWORD n;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) all.append(buf, n);
  return all;
}

std::string ReadFileAt(const fs::path& path) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string all = ReadAll(h);
  CloseHandle(h);
  return all;
}

HANDLE OpenFile(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A handle set up for a sink, and what is needed to read it back. The
// sink's handle is inheritable; the read end of a pipe is not.
struct Opened {
  HANDLE h = nullptr;  // what standard output becomes; nullptr: none
  HANDLE read = nullptr;
  fs::path file;
  // A slow sink's reader, which skips the filler that made it full.
  std::thread late_reader;
  std::string late_read;
};

// A pipe in no-wait mode, full: a write takes nothing, and says success,
// until its reader starts 200 ms later.
void OpenNoWaitPipe(Opened& o) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  CreatePipe(&o.read, &o.h, &inherit, 4096);
  SetHandleInformation(o.read, HANDLE_FLAG_INHERIT, 0);
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  SetNamedPipeHandleState(o.h, &mode, nullptr, nullptr);
  const std::string filler(4096, 'f');
  std::size_t filled = 0;
  // Halving the chunk fills the last few bytes too: once 4096 is refused it tries 2048, 1024 and
  // so on to 1, and a refused single byte makes it 0 and ends the loop.
  for (DWORD chunk = 4096; chunk > 0;) {
    DWORD n = 0;
    if (!WriteFile(o.h, filler.data(), chunk, &n, nullptr)) break;
    if (n == 0) chunk /= 2;
    filled += n;
  }
  // The thread writes into o, so o must neither move nor die before Drain() joins it. Its first
  // `filled` bytes are filler, cut off to leave just what the sink's user wrote.
  o.late_reader = std::thread([&o, filled] {
    Sleep(200);
    o.late_read = ReadAll(o.read).substr(filled);
  });
}

void Open(Opened& o, Sink sink, const fs::path& dir) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  switch (sink) {
    case Sink::kPipe:
    case Sink::kNoReader:
      CreatePipe(&o.read, &o.h, &inherit, 0);
      SetHandleInformation(o.read, HANDLE_FLAG_INHERIT, 0);
      if (sink == Sink::kNoReader) {
        CloseHandle(o.read);
        o.read = nullptr;
      }
      break;
    case Sink::kFile:
      o.file = dir / "stdout";
      o.h = OpenFile(o.file, GENERIC_WRITE, CREATE_ALWAYS);
      break;
    case Sink::kReadOnly:
      // The file must exist before OPEN_EXISTING can open it for reading. o.file stays empty, so
      // Drain() returns nothing for this sink.
      CloseHandle(OpenFile(dir / "stdout", GENERIC_WRITE, CREATE_ALWAYS));
      o.h = OpenFile(dir / "stdout", GENERIC_READ, OPEN_EXISTING);
      break;
    case Sink::kFull:
      o.h = OpenFile(kFullDevice, GENERIC_WRITE, OPEN_EXISTING);
      break;
    case Sink::kNonBlocking:
      OpenNoWaitPipe(o);
      break;
    // These open nothing: o.h stays nullptr, which is what standard output then becomes.
    case Sink::kClosed:
    case Sink::kSizeLimit:
    case Sink::kSlowSocket:
      break;
  }
}

std::string Drain(Opened& o) {
  // Closed before any reading: while this write handle is open, neither the late reader nor
  // ReadAll() would see the pipe end.
  if (o.h != nullptr && o.h != INVALID_HANDLE_VALUE) CloseHandle(o.h);
  std::string out;
  if (o.late_reader.joinable()) {
    o.late_reader.join();
    out = std::move(o.late_read);
    CloseHandle(o.read);
  } else if (o.read != nullptr) {
    out = ReadAll(o.read);
    CloseHandle(o.read);
  } else if (!o.file.empty()) {
    out = ReadFileAt(o.file);
  }
  o.h = o.read = nullptr;
  o.file.clear();
  return out;
}

// Quotes one argument so that CommandLineToArgvW and the C runtime give it
// back unchanged.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return arg;
  }
  std::wstring q = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special only before a quote, so they are held back until the next character
    // is known. One backslash then a quote becomes three backslashes and a quote; one before a
    // letter stays one.
    q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    q.push_back(c);
  }
  q.append(2 * slashes, L'\\');
  q.push_back(L'"');
  return q;
}

}  // namespace

fs::path MakeTempDir() {
  static int count = 0;
  for (;;) {
    const fs::path dir = fs::temp_directory_path() /
                         ("logtable-" + std::to_string(GetCurrentProcessId()) +
                          "-" + std::to_string(count++));
    std::error_code e;
    // An existing directory gives false with no error, so the loop tries the next count; a real
    // error gives an empty path.
    if (fs::create_directory(dir, e)) return dir;
    if (e) return {};
  }
}

std::vector<Sink> SupportedSinks() {
  std::vector<Sink> sinks = {Sink::kPipe,     Sink::kFile,
                             Sink::kClosed,   Sink::kNoReader,
                             Sink::kReadOnly, Sink::kNonBlocking};
  // Opening the device is the probe: the full sink is listed only where the path exists, as under
  // wine.
  const HANDLE full = OpenFile(kFullDevice, GENERIC_WRITE, OPEN_EXISTING);
  if (full != INVALID_HANDLE_VALUE) {
    CloseHandle(full);
    sinks.push_back(Sink::kFull);
  }
  return sinks;
}

std::error_code ErrorOf(Sink sink) {
  switch (sink) {
    case Sink::kPipe:
    case Sink::kFile:
    case Sink::kSizeLimit:
    case Sink::kNonBlocking:
    case Sink::kSlowSocket:
      return {};
    case Sink::kClosed:
      return Error(ERROR_INVALID_HANDLE);
    case Sink::kReadOnly:
      return Error(ERROR_ACCESS_DENIED);
    case Sink::kFull:
      return Error(ERROR_DISK_FULL);
    case Sink::kNoReader:
      return Error(ERROR_NO_DATA);
  }
  return {};
}

struct StdoutRedirect::State {
  TempFolder dir;
  Opened sink;
  HANDLE saved = nullptr;
  bool done = false;
};

StdoutRedirect::StdoutRedirect(Sink sink) : state_(std::make_unique<State>()) {
  // Text already buffered in stdio goes out first, to the old output.
  std::fflush(stdout);
  Open(state_->sink, sink, state_->dir.path());
  state_->saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, state_->sink.h);
}

// Works once; later calls, the destructor's included, return an empty string. The order matters:
// the saved handle is restored before Drain() closes the sink's, and the file is read before its
// directory is removed.
std::string StdoutRedirect::Finish() {
  if (state_->done) return {};
  state_->done = true;
  SetStdHandle(STD_OUTPUT_HANDLE, state_->saved);
  std::string out = Drain(state_->sink);
  state_->dir.Remove();
  return out;
}

StdoutRedirect::~StdoutRedirect() { Finish(); }

RunResult RunIn(const std::string& program,
                const std::vector<std::string>& args, Sink sink,
                const fs::path& dir, const fs::path& cwd) {
  RunResult r;
  Opened o;
  Open(o, sink, dir);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read, in_write, err_read, err_write;
  CreatePipe(&in_read, &in_write, &inherit, 0);
  CreatePipe(&err_read, &err_write, &inherit, 0);
  // The child must not inherit the parent's ends of the pipes.
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

  // A Unix path of the build tree, as under wine, is reached through Z:.
  std::wstring path = Wide(program);
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  std::wstring command = Quote(path);
  for (const std::string& a : args) command += L" " + Quote(Wide(a));

  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = o.h;
  si.hStdError = err_write;
  PROCESS_INFORMATION pi = {};
  // The command line must be a writable buffer, as CreateProcessW may modify it. Handle
  // inheritance is TRUE so that the three standard handles reach the child.
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW, nullptr, cwd.c_str(), &si, &pi)) {
    r.failure =
        "CreateProcessW failed: " +
        std::system_category().message(static_cast<int>(GetLastError()));
  } else {
    CloseHandle(pi.hThread);
    if (WaitForSingleObject(pi.hProcess, kRunTimeLimitMs) != WAIT_OBJECT_0) {
      TerminateProcess(pi.hProcess, 1);
      // Termination is asynchronous; waiting ensures the child has gone, and its handles with it,
      // before the pipes are read to their end.
      WaitForSingleObject(pi.hProcess, INFINITE);
      r.failure = "still running after " +
                  std::to_string(kRunTimeLimitMs / 1000) + " s";
    } else {
      DWORD code = 0;
      GetExitCodeProcess(pi.hProcess, &code);
      r.exited = true;
      r.exit_code = static_cast<int>(code);
    }
    CloseHandle(pi.hProcess);
  }
  CloseHandle(in_read);
  CloseHandle(in_write);
  // The parent's copy of the write end has to go before ReadAll(), which would otherwise never see
  // the end of the pipe.
  CloseHandle(err_write);
  r.err = ReadAll(err_read);
  CloseHandle(err_read);
  r.out = Drain(o);
  return r;
}

}  // namespace logtable_test
