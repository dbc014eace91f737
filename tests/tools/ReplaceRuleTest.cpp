#include <gtest/gtest.h>

#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "tools/common/ReplaceRule.h"

namespace {

std::string G(const char* utf8)
{
    return Utf8ToGb(utf8);
}

TRegExp PosterRegExp()
{
    TRegExp regExp;
    regExp.SetIgnoreCase(true);
    regExp.SetGlobal(true);
    return regExp;
}

}  // namespace

TEST(ReplaceRule, OneRuleOnOneText)
{
    const struct {
        const char* pattern;
        const char* replacement;
        const char* text;
        const char* result;
    } cases[] = {
        {"[start]", "本站首发\\n", "正文", "本站首发\r\n正文"},
        {"x[start]y", "A", "B", "AB"},  // anywhere in the line
        {"[end]", "\\n完", "正文", "正文\r\n完"},
        {"[start][end]", "S", "T", "ST"},        // "[start]" wins
        {"[START]", "Z", "[start]", "[ZZZZZ]"},  // not the marker: a class of letters
        {"www\\.\\w+\\.com", "", "看WWW.Site.com小说www.a.com", "看小说"},
        {"(第)(\\d+)章", "$1 $2 章", "第12章", "第 12 章"},
        {"广告", "\\n", "一广告二", "一\r\n二"},
        {"a", "b", "", ""},
    };
    for (const auto& c : cases) {
        TRegExp regExp = PosterRegExp();
        EXPECT_EQ(ApplyReplaceRule(regExp, G(c.text), G(c.pattern), G(c.replacement)), G(c.result))
            << c.pattern;
    }
    TRegExp regExp = PosterRegExp();
    EXPECT_THROW(ApplyReplaceRule(regExp, "text", "(unclosed", ""), TRegExpError);
}

TEST(ReplaceRule, LinesApplyInOrderAndPatternsWithoutReplacementDelete)
{
    TRegExp regExp = PosterRegExp();
    // Three patterns, two replacements: the third pattern's matches go. Each line works on
    // the result of the one before ("甲" becomes "乙", which the second line then turns into "丙").
    EXPECT_EQ(ApplyReplaceRules(regExp, G("甲乙广告尾"), G("甲\r\n乙\r\n广告"), G("乙\r\n丙\r\n")),
              G("丙丙尾"));
    // No pattern lines: the text stays as it is.
    EXPECT_EQ(ApplyReplaceRules(regExp, "text", "", "x"), "text");
}

TEST(ReplaceRule, BoxTextsSplitIntoLinesAndBlankLinesGo)
{
    EXPECT_EQ(RuleLines(""), std::vector<std::string>{});
    EXPECT_EQ(RuleLines("a\r\n"), std::vector<std::string>{"a"});
    EXPECT_EQ(RuleLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(RuleLines("a\nb\rc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(RuleLines("\r\n"), std::vector<std::string>{""});

    EXPECT_EQ(RemoveBlankLines("a\r\n\r\n\r\nb\r\nc\r\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(RemoveBlankLines("a\n\rb"), "ab");
}
