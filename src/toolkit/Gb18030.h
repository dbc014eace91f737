#pragma once
// Where the characters of the program's 8-bit text begin and end. Every place that walks such
// text by character (splitting, case-insensitive comparison, counting, cutting, file names) asks
// here, so that all of them agree on one reading of the bytes.
//
// GB18030: a byte below 0x80, and 0x80 and 0xFF, stand alone; a lead byte 0x81-0xFE starts a
// four-byte character when the bytes after it read digit, lead, digit (0x30-0x39, 0x81-0xFE,
// 0x30-0x39), and a two-byte character otherwise. A lead byte at the very end of the text stands
// alone. On well-formed text a four-byte character is two lead/trail pairs, so a reader that only
// knows GBK's pairs finds the same delimiters, quotes and blanks.
#include <cstddef>
#include <string_view>

// Bytes of the character that starts at `at` (1, 2 or 4, never past the end); 0 at or past the end.
std::size_t Gb18030CharLength(std::string_view text, std::size_t at);

// Where the character holding byte `at` starts, read from the start of the text; `at` itself when
// it is at or past the end.
std::size_t Gb18030CharStart(std::string_view text, std::size_t at);

// True when a character starts at `at` (and at the end of the text): a cut there splits nothing.
bool Gb18030IsBoundary(std::string_view text, std::size_t at);
