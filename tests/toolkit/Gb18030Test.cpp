/*
 * Tests how the GB18030 helpers split 8-bit text into characters: one byte for ASCII and stray
 * bytes, two for a lead byte with its trail byte, and four for lead, digit, lead, digit.
 * Gb18030CharLength measures the character at a position. Gb18030CharStart and Gb18030IsBoundary
 * map any byte back to the start of its character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/Gb18030.h"

namespace {

struct LengthCase {
    const char* what;
    std::string text;
    std::vector<size_t> lengths;  // of the characters, walked from the start
};

TEST(Gb18030, CharacterLengths)
{
    const std::vector<LengthCase> cases = {
        {"ASCII and the lone bytes 0x80 and 0xFF", "a\x80\xFF|", {1, 1, 1, 1}},
        {"a pair whose second byte looks like a delimiter", "\x81|\xD6\xD0", {2, 2}},
        {"a four-byte character (U+20000)", "\x95\x32\x82\x36x", {4, 1}},
        {"lead and digit cut short stay a pair", "\x95\x32\x82", {2, 1}},
        {"lead and digit without a lead after them are a pair", "\x95\x32|5", {2, 1, 1}},
        {"lead, digit, lead without a digit: two pairs", "\x95\x32\x82\x41", {2, 2}},
        {"a lead byte at the end stands alone", "ab\xD6", {1, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<size_t> lengths;
        // Each step advances by the length just measured, so one wrong length shows up as a
        // different list of lengths.
        for (size_t at = 0; at < c.text.size(); at += lengths.back())
            lengths.push_back(Gb18030CharLength(c.text, at));
        EXPECT_EQ(lengths, c.lengths) << c.what;
    }
    // At the end of the text the length is 0.
    EXPECT_EQ(Gb18030CharLength("ab", 2), 0u);
}

TEST(Gb18030, CharacterStartsAndBoundaries)
{
    // "完" (two bytes), U+20000 (four), "!".
    const std::string text = "\xCD\xEA\x95\x32\x82\x36!";
    // The expected start for each of the seven bytes: both bytes of the pair map to 0, and all
    // four bytes of the long character map to 2.
    const std::vector<size_t> starts = {0, 0, 2, 2, 2, 2, 6};
    for (size_t at = 0; at < text.size(); ++at) {
        EXPECT_EQ(Gb18030CharStart(text, at), starts[at]) << at;
        EXPECT_EQ(Gb18030IsBoundary(text, at), starts[at] == at) << at;
    }
    // The position just past the last byte is a boundary.
    EXPECT_TRUE(Gb18030IsBoundary(text, text.size()));
    // A trailing byte that looks like a lead byte is still the end of its pair.
    EXPECT_FALSE(Gb18030IsBoundary("\xB0\xA1\xB0\xA1", 1));
    EXPECT_FALSE(Gb18030IsBoundary("\xB0\xA1\xB0\xA1", 3));
}

}  // namespace
