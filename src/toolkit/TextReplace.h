#pragma once
// Plain, case-sensitive replacement of every occurrence of a byte sequence. The program's
// markers and mark-up are ASCII, which never occurs inside a two-byte character, so a byte
// search finds exactly what it should.
#include <string>

void ReplaceAll(std::string& text, const std::string& from, const std::string& to);

// The same on a copy.
inline std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    ReplaceAll(text, from, to);
    return text;
}
