/*
 * Turns a password into hex text and back with a repeating key, each output value chained to the
 * one before it. Both ScramblePassword overloads run the same loop, the two-argument one drawing
 * its first value at random; UnscramblePassword undoes each step using the pair that precedes it.
 */
#include "toolkit/PasswordScrambler.h"

#include <random>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned value)
{
    out += kHexDigits[(value >> 4) & 0xF];
    out += kHexDigits[value & 0xF];
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The pair at `at`, or -1 when it is not two hex digits.
int HexPair(const std::string& text, size_t at)
{
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

unsigned KeyByte(const std::string& key, size_t index)
{
    // An empty key gives 0, leaving each value unmasked.
    return key.empty() ? 0u : static_cast<unsigned char>(key[index % key.size()]);
}

}  // namespace

std::string ScramblePassword(const std::string& text, const std::string& key)
{
    // The first value only has to differ between calls; a real random source, not the clock.
    std::random_device source;
    std::uniform_int_distribution<unsigned> first(0, 255);
    return ScramblePassword(text, key, static_cast<unsigned char>(first(source)));
}

std::string ScramblePassword(const std::string& text, const std::string& key, unsigned char first)
{
    std::string out;
    out.reserve(2 + 2 * text.size());
    unsigned r = first;
    AppendHex(out, r);
    for (size_t j = 0; j < text.size(); ++j) {
        // The sum mod 255 is at most 254 and the XOR with one byte keeps it below 256, so two hex
        // digits always suffice. Example: first value 0x10, byte 0x41, key byte 0x03 gives 0x51
        // XOR 0x03 = 0x52, written "1052".
        r = ((r + static_cast<unsigned char>(text[j])) % 255) ^ KeyByte(key, j);
        AppendHex(out, r);
    }
    return out;
}

std::string UnscramblePassword(const std::string& scrambled, const std::string& key)
{
    if (scrambled.size() < 2)
        return {};
    int previous = HexPair(scrambled, 0);
    if (previous < 0)
        return {};
    std::string out;
    // A lone trailing hex digit is ignored, since each step needs a full pair.
    for (size_t at = 2, j = 0; at + 1 < scrambled.size(); at += 2, ++j) {
        const int value = HexPair(scrambled, at);
        if (value < 0)
            break;
        const int b = static_cast<int>(value ^ KeyByte(key, j));
        // Undoes the example: 0x52 XOR 0x03 = 0x51, minus the previous 0x10 gives 0x41; adding 255
        // undoes a wrap of the mod.
        out += static_cast<char>(previous < b ? b - previous : b - previous + 255);
        previous = value;
    }
    return out;
}
