/*
 * Runs the pattern tool's replace and match tests on one shared TRegExp. Prepare sets ignore case,
 * global matching and the new pattern before each test, so nothing from an earlier test carries
 * over. Matches come back joined by CR LF.
 */
#include "tools/pattern/PatternTest.h"

#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"

namespace {

void Prepare(TRegExp& regExp, const std::string& pattern)
{
    regExp.SetIgnoreCase(true);
    regExp.SetGlobal(true);
    regExp.SetPattern(pattern);
}

}  // namespace

std::string ReplaceTest(TRegExp& regExp, const std::string& sample, const std::string& pattern,
                        const std::string& replacement)
{
    Prepare(regExp, pattern);
    return regExp.Replace(sample, replacement);
}

std::string MatchTest(TRegExp& regExp, const std::string& sample, const std::string& pattern)
{
    Prepare(regExp, pattern);
    const TMatchCollection matches = regExp.Execute(sample);
    if (matches.empty())
        return Utf8ToGb("没有找到匹配项");
    // The first match starts the text, so no CR LF comes before it.
    std::string lines = matches[0].Value;
    for (size_t i = 1; i < matches.size(); ++i)
        lines += "\r\n" + matches[i].Value;
    return lines;
}
