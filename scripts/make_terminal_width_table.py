#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT
"""Writes utils/text/terminal_width_table.cpp: how many columns a terminal
gives each code point, from the Unicode Character Database (Debian's
unicode-data, in /usr/share/unicode unless UCD_DIR names another folder).

    scripts/make_terminal_width_table.py [OUTPUT]

The rules, in the order they are tried:
  0 columns: controls (Cc), marks that do not space (Mn, Me), default
    ignorable code points (ZWJ, ZWSP, variation selectors, tags...) but
    the two Hangul fillers that are wide, and the vowels and final
    consonants of conjoining Hangul (V, T), which a terminal joins to the
    consonant before them;
  2 columns: East Asian Wide and Fullwidth (unassigned code points of the
    wide blocks included, as the database gives them);
  1 column: everything else.
Also the code points that a VARIATION SELECTOR-16 turns into an emoji of 2
columns, where they take 1 alone (emoji-variation-sequences.txt).

The table is two-staged: for each block of 256 code points, the index of
its widths, 2 bits each, among the distinct blocks of widths.
"""

import os
import re
import sys

UCD = os.environ.get("UCD_DIR", "/usr/share/unicode")
LAST = 0x10FFFF
BLOCK = 256


def ranges(path):
    """Yields (first, last, fields) for each data line of a UCD file."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            span = fields[0].split("..")
            first = int(span[0], 16)
            last = int(span[-1], 16)
            yield first, last, fields[1:]


def version():
    with open(os.path.join(UCD, "EastAsianWidth.txt"), encoding="utf-8") as f:
        match = re.match(r"# EastAsianWidth-(\d+\.\d+\.\d+)\.txt", f.readline())
    if not match:
        sys.exit("EastAsianWidth.txt does not name its version")
    return match.group(1)


def general_categories():
    """The general category of each code point that UnicodeData.txt lists,
    its ranges (<..., First> and <..., Last>) included."""
    category = {}
    start = None
    with open(os.path.join(UCD, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            cp = int(fields[0], 16)
            if fields[1].endswith(", First>"):
                start = cp
                continue
            first = start if fields[1].endswith(", Last>") else cp
            start = None
            for c in range(first, cp + 1):
                category[c] = fields[2]
    return category


def widths():
    width = [1] * (LAST + 1)
    for first, last, fields in ranges(os.path.join(UCD, "EastAsianWidth.txt")):
        if fields[0] in ("W", "F"):
            for c in range(first, last + 1):
                width[c] = 2
    zero = set()
    for c, cat in general_categories().items():
        if cat in ("Cc", "Mn", "Me"):
            zero.add(c)
    for first, last, fields in ranges(os.path.join(UCD, "DerivedCoreProperties.txt")):
        if fields[0] == "Default_Ignorable_Code_Point":
            # The Hangul fillers that are wide stand for a letter missing
            # from a syllable, and take its room.
            zero.update(c for c in range(first, last + 1) if width[c] != 2)
    for first, last, fields in ranges(os.path.join(UCD, "HangulSyllableType.txt")):
        if fields[0] in ("V", "T"):
            zero.update(range(first, last + 1))
    for c in zero:
        width[c] = 0
    return width


def emoji_bases(width):
    bases = []
    path = os.path.join(UCD, "emoji", "emoji-variation-sequences.txt")
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            sequence, style = [x.strip() for x in line.split(";")[:2]]
            base, selector = (int(x, 16) for x in sequence.split())
            if selector == 0xFE0F and style == "emoji style" and width[base] == 1:
                bases.append(base)
    return sorted(set(bases))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "utils", "text",
        "terminal_width_table.cpp")
    width = widths()
    blocks = []
    index_of = {}
    block_of = []
    for b in range((LAST + 1) // BLOCK):
        packed = bytearray(BLOCK // 4)
        for i in range(BLOCK):
            packed[i // 4] |= width[b * BLOCK + i] << (2 * (i % 4))
        packed = bytes(packed)
        if packed not in index_of:
            index_of[packed] = len(blocks)
            blocks.append(packed)
        block_of.append(index_of[packed])
    if len(blocks) > 256:
        sys.exit("more than 256 distinct blocks: the index needs more than a byte")
    bases = emoji_bases(width)

    lines = [
        "// SPDX-FileCopyrightText: 2026 The logtable developers",
        "// SPDX-License-Identifier: MIT",
        "",
        "// Generated by scripts/make_terminal_width_table.py from the Unicode",
        f"// Character Database {version()} (Debian's unicode-data). Do not edit.",
        "",
        '#include "utils/text/terminal_width_table.hpp"',
        "",
        "namespace logtable::text::terminal_width_table {",
        "",
        "// clang-format off",
        f"const std::uint8_t kBlockOf[{len(block_of)}] = {{",
    ]
    for i in range(0, len(block_of), 16):
        lines.append("    " + " ".join(f"{x}," for x in block_of[i:i + 16]))
    lines += ["};", "", f"const std::uint8_t kBlocks[{len(blocks)}][{BLOCK // 4}] = {{"]
    for packed in blocks:
        lines.append("    {")
        for i in range(0, len(packed), 16):
            lines.append("        " + " ".join(f"0x{x:02x}," for x in packed[i:i + 16]))
        lines.append("    },")
    lines += ["};", "", f"const char32_t kEmojiBases[{len(bases)}] = {{"]
    for i in range(0, len(bases), 8):
        lines.append("    " + " ".join(f"0x{x:04X}," for x in bases[i:i + 8]))
    lines += ["};", f"const std::size_t kEmojiBaseCount = {len(bases)};",
              "// clang-format on", "",
              "}  // namespace logtable::text::terminal_width_table", ""]
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
