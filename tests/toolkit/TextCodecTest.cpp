#include <gtest/gtest.h>
#include <iconv.h>

#include <QString>

#include <random>

#include "toolkit/TextCodec.h"

TEST(TextCodec, RoundTripsGbkAndCharactersGbkLacks)
{
    // "中文" in GBK, then U+20000 (outside GBK), which GB18030 carries in four bytes.
    const std::string gbk = "\xD6\xD0\xCE\xC4";
    EXPECT_EQ(GbToUtf8(gbk), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(Utf8ToGb("\xE4\xB8\xAD\xE6\x96\x87"), gbk);
    const std::string rare = "\xF0\xA0\x80\x80";
    EXPECT_EQ(Utf8ToGb(rare).size(), 4u);
    EXPECT_EQ(GbToUtf8(Utf8ToGb(rare)), rare);
    EXPECT_EQ(QStringToGb(GbToQString(gbk + "abc")), gbk + "abc");
}

TEST(TextCodec, BrokenInputIsReplacedNotDropped)
{
    // A lone lead byte at the end, between plain letters.
    EXPECT_EQ(GbToUtf8("a\x81"), "a\xEF\xBF\xBD");
    EXPECT_EQ(GbToUtf8(Utf8ToGb("x\xFFy")), "x\xEF\xBF\xBDy");
}

TEST(TextCodec, RecognisesValidUtf8)
{
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xE4\xB8\xAD", true},
        {"\xF0\xA0\x80\x80", true},
        {"\xD6\xD0\xCE\xC4", false},  // GBK text
        {"\xC0\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},      // surrogate
        {"\xE4\xB8", false},          // truncated
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

namespace {

// The whole text through iconv, a rejected byte replaced and skipped: what the conversion did
// before it kept each character's conversion.
std::string ThroughIconv(const std::string& input, const char* to, const char* from,
                         const std::string& replacement)
{
    iconv_t handle = iconv_open(to, from);
    std::string out;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char buffer[4096];
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(handle, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out += replacement;
            ++in;
            --inLeft;
            iconv(handle, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(handle);
    return out;
}

std::string ReferenceGbToUtf8(const std::string& gb)
{
    return ThroughIconv(gb, "UTF-8", "GB18030", "\xEF\xBF\xBD");
}

std::string ReferenceUtf8ToGb(const std::string& utf8)
{
    return ThroughIconv(utf8, "GB18030", "UTF-8", "\x84\x31\xA4\x37");
}

std::string Utf8Of(unsigned cp)
{
    std::string s;
    if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
    } else {
        if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | cp >> 12);
        } else {
            s += static_cast<char>(0xF0 | cp >> 18);
            s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        }
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    }
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

}  // namespace

// Each character's conversion is asked of iconv once and kept; the result must be what iconv
// gives for the whole text, broken and rare input included, and on a second pass as well.
TEST(TextCodec, AgreesWithIconvOnEveryTwoByteFormEveryBmpCharacterAndNoise)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            std::string pairs;
            for (int trail = 0; trail <= 0xFF; ++trail)
                pairs += std::string{'a', static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(GbToUtf8(pairs), ReferenceGbToUtf8(pairs)) << "lead " << lead;
        }
        for (unsigned block = 0; block < 0x110000; block += 0x1000) {
            std::string chars;
            for (unsigned cp = std::max(block, 0x80u); cp < block + 0x1000; cp += block < 0x10000 ? 1 : 0x111)
                chars += Utf8Of(cp);  // surrogates included: they must be replaced
            ASSERT_EQ(Utf8ToGb(chars), ReferenceUtf8ToGb(chars)) << "block " << block;
        }
    }
    // Bytes that make four-byte forms, broken forms and cut-off forms likely.
    const unsigned char alphabet[] = {0x81, 0x82, 0x84, 0x8F, 0x90, 0xA1, 0xE3, 0xFE, 0xFF, 0x80, 0x30,
                                      0x31, 0x35, 0x39, 0x40, 0x7F, 0xBF, 0xC2, 0xE4, 0xF0, 0xF4, 'a'};
    std::mt19937 random(20261213);
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string noise;
        for (int k = 0; k < 12; ++k)
            noise += static_cast<char>(alphabet[pick(random)]);
        ASSERT_EQ(GbToUtf8(noise), ReferenceGbToUtf8(noise)) << round;
        ASSERT_EQ(Utf8ToGb(noise), ReferenceUtf8ToGb(noise)) << round;
    }
}
