// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// How the Windows standard output meets missing handles and the console.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "utils/io/stdout.hpp"
#include "utils/io/stdout_windows.hpp"
#include "utils/system/log_model.hpp"

namespace logtable::io {
namespace {

// Sets the standard output handle for one scope.
class StdHandle {
 public:
  explicit StdHandle(HANDLE h) : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, h);
  }
  StdHandle(const StdHandle&) = delete;
  StdHandle& operator=(const StdHandle&) = delete;
  ~StdHandle() { SetStdHandle(STD_OUTPUT_HANDLE, saved_); }

 private:
  HANDLE saved_;
};

TEST(StdoutWindowsTest, MissingHandleIsAnError) {
  HANDLE closed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(closed);
  for (HANDLE h : {HANDLE{nullptr}, INVALID_HANDLE_VALUE, closed}) {
    StdHandle redirect(h);
    const WriteResult r = StdoutWriter().Write("Log Type");
    EXPECT_EQ(r.error,
              std::error_code(ERROR_INVALID_HANDLE, std::system_category()))
        << r.error.message();
    EXPECT_EQ(r.written, 0U);
  }
}

// Stands in for WriteFile on a pipe, which may take part of a write: keeps
// the bytes it is given, at most 4,000 a call. Once it has taken `until`,
// it fails with `error`, or with none takes nothing; a writer that would
// ask again and again then is stopped after a few calls too many.
struct FakeFile {
  std::size_t until = std::string::npos;
  DWORD error = 0;
  std::string got = {};
  std::vector<DWORD> asked = {};
};

FakeFile* file = nullptr;

BOOL WINAPI FakeWriteFile(HANDLE, LPCVOID bytes, DWORD count, LPDWORD taken,
                          LPOVERLAPPED) {
  file->asked.push_back(count);
  const std::size_t left = file->until - file->got.size();
  if (left == 0 && (file->error != 0 || file->asked.size() > 10)) {
    SetLastError(file->error != 0 ? file->error : ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  const auto n = static_cast<DWORD>(std::min<std::size_t>({count, 4000, left}));
  file->got.append(static_cast<const char*>(bytes), n);
  *taken = n;
  return TRUE;
}

// A write that the file takes in parts goes on from where each part ended,
// asking for the rest, until all is taken or a call fails or takes nothing.
TEST(StdoutWindowsTest, FileTakesAWriteInParts) {
  std::string text;
  for (int i = 0; text.size() < 10000; ++i) text += std::to_string(i) + ",";
  const std::error_code no_data(ERROR_NO_DATA, std::system_category());
  struct Case {
    std::size_t until;
    DWORD error;
    std::error_code result;
  };
  for (const Case& c :
       {Case{text.size(), 0, {}}, Case{8000, ERROR_NO_DATA, no_data},
        Case{8000, 0, {}}}) {
    SCOPED_TRACE(testing::Message()
                 << "taking " << c.until << " bytes, then " << c.error);
    FakeFile fake{.until = c.until, .error = c.error};
    file = &fake;
    const WriteResult r = windows::WriteToFile(nullptr, text, FakeWriteFile);
    file = nullptr;
    EXPECT_EQ(r.written, c.until);
    EXPECT_EQ(r.error, c.result) << r.error.message();
    EXPECT_TRUE(fake.got == text.substr(0, c.until));
    std::vector<DWORD> asked;
    for (std::size_t done = 0; done <= c.until && done < text.size();
         done += 4000) {
      asked.push_back(static_cast<DWORD>(text.size() - done));
    }
    EXPECT_EQ(fake.asked, asked);
  }
}

// Stands in for the console's write call: keeps the UTF-16 units it is
// given, taking at most `most` a call, and none at all once it has taken
// `until`. A writer that would loop on it (asking again after a call took
// nothing, or handing over more units than the text makes) is stopped
// with an error after a few calls too many.
struct FakeConsole {
  DWORD most = 1 << 20;
  std::size_t until = std::wstring::npos;
  DWORD error = 0;  // once it has taken `until`, fails with this, if not 0
  std::size_t limit = 0;  // units it expects in all
  std::wstring got = {};
  int idle_calls = 0;
};

FakeConsole* console = nullptr;

BOOL WINAPI FakeWrite(HANDLE, const VOID* units, DWORD count, LPDWORD taken,
                      LPVOID) {
  const std::size_t left = console->until > console->got.size()
                               ? console->until - console->got.size()
                               : 0;
  const DWORD n =
      static_cast<DWORD>(std::min<std::size_t>({count, console->most, left}));
  if (n == 0 && console->error != 0) {
    SetLastError(console->error);
    return FALSE;
  }
  if (n == 0 && ++console->idle_calls > 3) {
    ADD_FAILURE() << "asked again after a call took nothing";
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  const std::size_t had = console->got.size();
  console->got.append(static_cast<const wchar_t*>(units), n);
  if (had + n > console->limit) {
    ADD_FAILURE() << "handed more units than the text makes";
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  *taken = n;
  return TRUE;
}

std::wstring Utf16(std::string_view utf8) {
  std::wstring units(utf8.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                    static_cast<int>(utf8.size()), units.data(),
                                    static_cast<int>(units.size()));
  units.resize(static_cast<std::size_t>(n));
  return units;
}

// Up to six units from `from`, in hex.
std::string Units(std::wstring::const_iterator from,
                  std::wstring::const_iterator end) {
  std::string shown;
  for (int i = 0; i < 6 && from != end; ++i, ++from) {
    char unit[8];
    std::snprintf(unit, sizeof unit, " %04X", static_cast<unsigned>(*from));
    shown += unit;
  }
  return shown;
}

// Writes text to a fake console and checks, unit by unit, that it shows
// every character of it, and that all of text counts as written.
void ExpectShown(const std::string& text, DWORD most = 1 << 20) {
  FakeConsole fake{.most = most, .limit = Utf16(text).size()};
  console = &fake;
  const WriteResult r = windows::WriteToConsole(nullptr, text, FakeWrite);
  console = nullptr;
  EXPECT_FALSE(r.error) << r.error.message();
  EXPECT_EQ(r.written, text.size());
  const std::wstring want = Utf16(text);
  const auto [got_at, want_at] =
      std::mismatch(fake.got.begin(), fake.got.end(), want.begin(), want.end());
  EXPECT_TRUE(got_at == fake.got.end() && want_at == want.end())
      << "the console shows " << fake.got.size() << " units of " << want.size()
      << ", the first wrong at unit " << (got_at - fake.got.begin())
      << ": shows" << Units(got_at, fake.got.end()) << ", whole text"
      << Units(want_at, want.end());
}

// A chunk's cut lands on every byte of each piece, and just before and
// after it: the console must show what converting the whole text shows.
// The pieces are characters of each length, each followed by a stray
// continuation byte, sequences cut short, and bytes that begin none.
TEST(StdoutWindowsTest, ConsoleChunksAreCutBetweenCharacters) {
  for (std::string_view piece : {
           "\xC3\xA9",
           "\xE0\xA0\x80",
           "\xE2\x9C\x93",
           "\xF0\x9F\x98\x80",  // whole
           "\xC3\xA9\x80",
           "\xE2\x9C\x93\x80",
           "\xF0\x9F\x98\x80\x80",
           "\xF0\x9F\x98\x80\x80\x80\x80",  // then stray bytes
           "\xE2\x9C",
           "\xF0\x9F\x98",
           "\xF0\x9F",  // cut short
           "\x80\x80\x80",
           "\xC0\x80",
           "\xED\xA0\x80",  // no character
           "\xF5\x80\x80\x80",
           "\xFF\xFF",
       }) {
    // The first chunk ends before byte kConsoleChunk; the piece begins
    // from one byte after that to all of it before.
    for (std::size_t before = 0; before <= piece.size() + 1; ++before) {
      std::string text(windows::kConsoleChunk + 1 - before, 'a');
      SCOPED_TRACE(testing::Message() << testing::PrintToString(piece)
                                      << " at byte " << text.size());
      text += piece;
      text += "z";
      ExpectShown(text);
    }
  }
}

// A long text of characters of every length, over many chunks, to a console
// that takes a few units a call.
TEST(StdoutWindowsTest, ConsoleTakesALongTextInParts) {
  std::string text;
  for (int i = 0; text.size() < 5 * windows::kConsoleChunk; ++i) {
    text += "a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80" + std::string(i % 7, 'b');
  }
  ExpectShown(text, 1000);
  ExpectShown(text, 1);
}

// A console that stops taking units ends the write: after a call that
// took nothing as a short one, after a failing call with the call's error.
// What counts as written is the chunks that reached the console whole.
TEST(StdoutWindowsTest, ConsoleThatStopsEndsTheWrite) {
  using windows::kConsoleChunk;
  const std::string text(kConsoleChunk + 20, 'a');
  struct Case {
    std::size_t until;  // units the console takes
    DWORD error;        // what its next call fails with, if anything
    std::size_t written;
  };
  for (const Case c : {
           Case{1, 0, 0},
           Case{kConsoleChunk, 0, kConsoleChunk},
           Case{0, ERROR_BROKEN_PIPE, 0},
           Case{kConsoleChunk + 1, ERROR_NO_DATA, kConsoleChunk},
       }) {
    SCOPED_TRACE(testing::Message() << "after " << c.until << " units");
    FakeConsole fake{.until = c.until, .error = c.error, .limit = text.size()};
    console = &fake;
    const WriteResult r = windows::WriteToConsole(nullptr, text, FakeWrite);
    console = nullptr;
    EXPECT_EQ(r.error, std::error_code(static_cast<int>(c.error),
                                       std::system_category()))
        << r.error.message();
    EXPECT_EQ(r.written, c.written);
    EXPECT_EQ(fake.got.size(), c.until);
  }
}

// Run in a console (tests/run_in_pty.sh makes one under wine), this prints
// a table with non-ASCII text and bytes that are not UTF-8; the run's
// transcript must show them as characters.
TEST(StdoutWindowsTest, ConsoleShowsCharacters) {
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    GTEST_SKIP() << "standard output is not a console";
  }
  const std::string message =
      "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80 \xFF!";
  const WriteResult r = StdoutWriter().Write(message + "\n");
  EXPECT_FALSE(r.error) << r.error.message();
  EXPECT_EQ(r.written, message.size() + 1);
  EXPECT_FALSE(system::NewLogModel(message).Print());
}

}  // namespace
}  // namespace logtable::io
