// The pattern test tool's replace and match tests, with the engine's settings.
#include <gtest/gtest.h>

#include <chrono>

#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "tools/pattern/PatternTest.h"

namespace {
// G turns UTF-8 literals into GB bytes; results go back through GbToUtf8, so the expected texts
// can be written in UTF-8.
std::string G(const char* utf8)
{
    return Utf8ToGb(utf8);
}
}  // namespace

TEST(PatternTool, ReplacesAndListsEveryMatchIgnoringCase)
{
    // Each case checks both tools on one sample: ReplaceTest's whole replaced text, and
    // MatchTest's matches joined by CR LF, or its no-match message.
    const struct {
        const char* sample;
        const char* pattern;
        const char* replacement;
        const char* replaced;
        const char* matches;
    } cases[] = {
        {"abc abc\r\nABC", "b", "-", "a-c a-c\r\nA-C", "b\r\nb\r\nB"},
        {"Hello 世界 HELLO", "hello", "你好", "你好 世界 你好", "Hello\r\nHELLO"},
        {"张三 李四", "(\\S+) (\\S+)", "$2,$1($&)", "李四,张三(张三 李四)", "张三 李四"},
        {"第一行\r\n\r\n第二行", "\\r\\n\\r\\n", "\\n", "第一行\\n第二行", "\r\n\r\n"},
        {"abc", "z", "y", "abc", "没有找到匹配项"},
        {"", "a*", "x", "x", ""},
    };
    // One TRegExp serves every case, so whatever one call leaves set must not change the next
    // one's result.
    TRegExp regExp;
    for (const auto& c : cases) {
        EXPECT_EQ(GbToUtf8(ReplaceTest(regExp, G(c.sample), G(c.pattern), G(c.replacement))), c.replaced)
            << c.pattern;
        EXPECT_EQ(GbToUtf8(MatchTest(regExp, G(c.sample), G(c.pattern))), c.matches) << c.pattern;
    }
    // An empty match among others still takes its own line.
    EXPECT_EQ(MatchTest(regExp, "ba", "a*"), "\r\na\r\n");
}

TEST(PatternTool, RejectedAndRunawayPatternsRaiseWithTheEnginesMessage)
{
    TRegExp regExp;
    const struct {
        const char* pattern;
        const char* message;
    } rejected[] = {
        {"ab(c", "正则表达式有误 (offset 4): missing closing parenthesis"},
        {"[中文", "正则表达式有误 (offset 3): missing terminating ] for character class"},
    };
    // For each rejected pattern, the inner catch checks the engine's message with its offset and
    // rethrows, so EXPECT_THROW still sees a TRegExpError.
    for (const auto& r : rejected) {
        EXPECT_THROW(
            try { MatchTest(regExp, "abc", G(r.pattern)); } catch (const TRegExpError& e) {
                EXPECT_EQ(GbToUtf8(e.what()), r.message);
                throw;
            },
            TRegExpError);
        EXPECT_THROW(ReplaceTest(regExp, "abc", G(r.pattern), ""), TRegExpError);
    }

    // The nested quantifier over 20000 a's followed by a b backtracks without end, so the engine
    // must stop at its limit and throw, within five seconds for both calls together.
    const std::string sample = std::string(20000, 'a') + "b";
    const auto start = std::chrono::steady_clock::now();
    try {
        MatchTest(regExp, sample, "(a+)+$");
        ADD_FAILURE() << "no limit reached";
    } catch (const TRegExpError& e) {
        EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReplaceTest(regExp, sample, "(a+)+$", ""), TRegExpError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
