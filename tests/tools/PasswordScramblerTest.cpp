#include <gtest/gtest.h>

#include <set>

#include "toolkit/TextCodec.h"
#include "tools/poster/PasswordScrambler.h"

// Worked out by hand from the scheme with the key "hobnakluzemi":
//   "ab1", first 0x10: (0x10+'a')%255=0x71^'h'=0x19, (0x19+'b')%255=0x7B^'o'=0x14,
//                      (0x14+'1')%255=0x45^'b'=0x27                       -> "10191427"
//   "中" (D6 D0), first 0xF0: (0xF0+0xD6)%255=0xC7^'h'=0xAF,
//                      (0xAF+0xD0)%255=0x80^'o'=0xEF                       -> "F0AFEF"
TEST(PasswordScrambler, MatchesTextsWrittenByTheScheme)
{
    const struct {
        std::string plain;
        unsigned char first;
        std::string scrambled;
    } cases[] = {
        {"ab1", 0x10, "10191427"},
        {"\xD6\xD0", 0xF0, "F0AFEF"},  // both bytes wrap around 255 and decode through "+ 255"
        {"", 0x0A, "0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScramblePassword(c.plain, kPasswordKey, c.first), c.scrambled);
        EXPECT_EQ(UnscramblePassword(c.scrambled, kPasswordKey), c.plain) << c.scrambled;
    }
    // Lower-case digits, as other installations may have written them.
    EXPECT_EQ(UnscramblePassword("f0afef", kPasswordKey), "\xD6\xD0");
}

TEST(PasswordScrambler, RoundTripsWithARandomStart)
{
    // Longer than the key, so the key is used more than once around.
    const std::string password = Utf8ToGb("p&ss+w%rd=中文 ~ 0123456789 abcdefghij");
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        const std::string scrambled = ScramblePassword(password, kPasswordKey);
        EXPECT_EQ(scrambled.size(), 2 + 2 * password.size());
        EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos) << scrambled;
        EXPECT_EQ(UnscramblePassword(scrambled, kPasswordKey), password);
        seen.insert(scrambled);
    }
    // Eight draws of the first pair all alike would happen once in 2^56 runs.
    EXPECT_GT(seen.size(), 1u);

    const std::string empty = ScramblePassword("", kPasswordKey);
    EXPECT_EQ(empty.size(), 2u);
    EXPECT_EQ(UnscramblePassword(empty, kPasswordKey), "");
}

TEST(PasswordScrambler, DamagedTextsDecodeAsFarAsTheyGo)
{
    EXPECT_EQ(UnscramblePassword("", kPasswordKey), "");
    EXPECT_EQ(UnscramblePassword("1", kPasswordKey), "");
    EXPECT_EQ(UnscramblePassword("zz1914", kPasswordKey), "");
    EXPECT_EQ(UnscramblePassword("1019zz27", kPasswordKey), "a");
    EXPECT_EQ(UnscramblePassword("1019142", kPasswordKey), "ab");  // an odd last digit
}
