#pragma once
// The forum poster keeps account passwords scrambled, and the settings keep the proxy's so, not
// encrypted: anyone with the file and this key gets the password back, which is why the account
// file is readable by its owner only.
// The scheme is the one every installation has always written, so files move between them.
#include <string>

// Twelve lower-case letters, built into every installation.
inline constexpr const char* kPasswordKey = "hobnakluzemi";

// Two hex digits of a random first value r, then for each byte x of `text` (cycling through
// `key`): r = ((r + x) mod 255) XOR key byte, written as two upper-case hex digits. The same
// text scrambles differently each time.
std::string ScramblePassword(const std::string& text, const std::string& key);
// The same with a chosen first value, for checking the scheme against known texts.
std::string ScramblePassword(const std::string& text, const std::string& key, unsigned char first);

// Reverses ScramblePassword; hex digits in either case. Decoding stops at the first pair that
// is not two hex digits (a damaged file), and a text without a second pair decodes to "".
std::string UnscramblePassword(const std::string& scrambled, const std::string& key);
