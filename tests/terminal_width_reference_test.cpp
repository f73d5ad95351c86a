// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Terminal widths of every code point against glibc's wcwidth() under
// C.UTF-8 and against utf8proc's utf8proc_charwidth(): each difference must
// be one that the lists below give with its reason. Each list's counts are
// printed.

#include "utils/text/terminal_width.hpp"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <clocale>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace logtable::text {
namespace {

using namespace std::literals;

// Compares TerminalWidth() with another library's width for each code point outside the
// surrogates, and fails on a difference that no listed reason covers. Each test hands
// ExpectOnlyListed() a width function and a list of Difference entries. It builds one CodePoint
// per value and shows it to the predicates in list order, so the first match claims it. The
// predicates see both widths beside the category, so an entry can pin down which way the two
// disagree.
struct CodePoint {
  char32_t value;
  utf8proc_category_t category;  // Unicode 15.0's, as utf8proc knows it
  int theirs;
  unsigned ours;
};

// A difference on purpose: which code points, and why.
struct Difference {
  // Also the key under which matches are counted, so each entry needs a literal of its own.
  const char* why;
  std::function<bool(const CodePoint&)> is;
};

bool IsCategory(const CodePoint& c, utf8proc_category_t category) {
  return c.category == category;
}

// Every code point where theirs(c) is not TerminalWidth(c) must be one of
// differences; counts how many each one is.
void ExpectOnlyListed(const std::function<int(char32_t)>& theirs,
                      const std::vector<Difference>& differences) {
  // Keyed by the address of the reason, not its text, so the printed order need not be the list's.
  std::map<const char*, int> seen;
  int unlisted = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // no UTF-8 for these
    const CodePoint p{c, utf8proc_category(static_cast<utf8proc_int32_t>(c)),
                      theirs(c), TerminalWidth(c)};
    // Ours is cast rather than theirs, so that an answer of -1 stays negative and goes to the list
    // as a difference.
    if (p.theirs == static_cast<int>(p.ours)) continue;
    const Difference* listed = nullptr;
    // Order matters: a broad predicate placed before a narrow one would take its code points and
    // its count.
    for (const Difference& d : differences) {
      if (d.is(p)) {
        listed = &d;
        break;
      }
    }
    if (listed != nullptr) {
      ++seen[listed->why];
    } else if (++unlisted <= 10) {
      // Only the first ten are spelled out: with 25 unlisted there are ten messages here, and the
      // check after the loop reports the 25.
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c)
                    << ": theirs " << p.theirs << ", ours " << p.ours;
    }
  }
  EXPECT_EQ(unlisted, 0);
  // An entry that matched nothing has no key here, so it prints no line and fails nothing.
  for (const auto& [why, count] : seen) {
    std::printf("  %6d: %s\n", count, why);
  }
}

TEST(TerminalWidthReferenceTest, EveryCodePointAgainstWcwidth) {
  // wcwidth() answers by the current LC_CTYPE, so this must come before the comparison. The locale
  // is set for the whole process and is not put back.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    GTEST_SKIP() << "no C.UTF-8 locale";
  }
  ExpectOnlyListed(
      [](char32_t c) { return wcwidth(static_cast<wchar_t>(c)); },
      {
          {"a control is unprintable (-1) to wcwidth(); it takes no room",
           [](const CodePoint& c) {
             // Must stay ahead of the next entry, which accepts every -1 and would otherwise count
             // the controls as unassigned.
             return IsCategory(c, UTF8PROC_CATEGORY_CC) && c.theirs == -1;
           }},
          {"glibc 2.36 knows Unicode 14.0: what 15.0 added, and what no "
           "version assigns, is unprintable (-1) to it; here it takes "
           "what the database gives it",
           [](const CodePoint& c) { return c.theirs == -1; }},
          {"default ignorable (the soft hyphen, the halfwidth Hangul "
           "filler): not shown, where glibc gives 1",
           [](const CodePoint& c) {
             return (c.value == 0xAD || c.value == 0xFFA0) && c.ours == 0;
           }},
          {"a format character that is not default ignorable is shown, "
           "where glibc gives some 0",
           [](const CodePoint& c) {
             // Cannot clash with the soft hyphen above, a format character too, since that entry
             // asks for ours to be 0.
             return IsCategory(c, UTF8PROC_CATEGORY_CF) && c.ours == 1;
           }},
          {"the database makes these Ambiguous or Neutral, 1 column, where "
           "glibc makes them wide (circled numbers on black squares, "
           "Yijing hexagrams)",
           [](const CodePoint& c) {
             // Both widths are pinned: U+4DC0 passes with ours 1 and theirs 2, but would be
             // unlisted if ours became 0.
             return ((c.value >= 0x3248 && c.value <= 0x324F) ||
                     (c.value >= 0x4DC0 && c.value <= 0x4DFF)) &&
                    c.ours == 1 && c.theirs == 2;
           }},
      });
}

TEST(TerminalWidthReferenceTest, EveryCodePointAgainstUtf8proc) {
  ExpectOnlyListed(
      [](char32_t c) {
        return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
      },
      {
          {"the database makes the unassigned code points of the wide "
           "blocks wide, where utf8proc gives them 1",
           [](const CodePoint& c) {
             // This entry and the next split the unassigned code points by our width. One that we
             // give 1 and utf8proc gives something else matches neither, and fails.
             return IsCategory(c, UTF8PROC_CATEGORY_CN) && c.ours == 2;
           }},
          {"an unassigned code point that is default ignorable takes no "
           "room, where utf8proc gives it 1",
           [](const CodePoint& c) {
             return IsCategory(c, UTF8PROC_CATEGORY_CN) && c.ours == 0;
           }},
          {"a spacing mark takes a column, as glibc gives it, where "
           "utf8proc gives 0",
           [](const CodePoint& c) {
             return IsCategory(c, UTF8PROC_CATEGORY_MC) && c.ours == 1;
           }},
          {"a format character that is not default ignorable is shown, "
           "where utf8proc gives 0",
           [](const CodePoint& c) {
             return IsCategory(c, UTF8PROC_CATEGORY_CF) && c.ours == 1;
           }},
          {"a line or paragraph separator is no control to a terminal, "
           "which shows it as a character; utf8proc gives 0",
           [](const CodePoint& c) {
             return (IsCategory(c, UTF8PROC_CATEGORY_ZL) ||
                     IsCategory(c, UTF8PROC_CATEGORY_ZP)) &&
                    c.ours == 1;
           }},
          {"the soft hyphen is default ignorable: not shown, where "
           "utf8proc gives 1",
           [](const CodePoint& c) { return c.value == 0xAD && c.ours == 0; }},
          {"the vowels and final consonants of conjoining Hangul join the "
           "consonant before them, as glibc counts them, and the halfwidth "
           "filler is default ignorable; utf8proc gives 1",
           [](const CodePoint& c) {
             // Names no range: any letter of this category with ours 0 and theirs 1 is accepted,
             // such as U+1161.
             return IsCategory(c, UTF8PROC_CATEGORY_LO) && c.ours == 0 &&
                    c.theirs == 1;
           }},
      });
}

}  // namespace
}  // namespace logtable::text
