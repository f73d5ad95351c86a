// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

int Greet();

int main() { return Greet(); }
