/*
 * Applies the user's pattern and replacement lines to a text in order. RuleLines splits both
 * boxes, ApplyReplaceRules pairs the lines by number, and ApplyReplaceRule prepends, appends or
 * runs the regular expression. ReplacedAll does plain substring replacement for the rules and for
 * RemoveBlankLines.
 */
#include "tools/ReplaceRule.h"

#include <algorithm>

#include "toolkit/RegExp.h"

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again. For example, "a" to "aa" in "aa" gives "aaaa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string ApplyReplaceRule(TRegExp& regExp, const std::string& text, const std::string& pattern,
                             const std::string& replacement)
{
    // The literal backslash-n becomes CR LF for every kind of rule, including [start] and [end].
    const std::string inserted = ReplacedAll(replacement, "\\n", "\r\n");
    regExp.SetPattern(pattern);
    // [start] is tested first, so a pattern that holds both markers prepends. The marker rules
    // leave the pattern set but never run it.
    if (pattern.find("[start]") != std::string::npos)
        return inserted + text;
    if (pattern.find("[end]") != std::string::npos)
        return text + inserted;
    return regExp.Replace(text, inserted);
}

std::vector<std::string> RuleLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        // find_first_of gives npos when no break remains; min turns that into the end of the text.
        const size_t end = std::min(text.find_first_of("\r\n", from), text.size());
        lines.push_back(text.substr(from, end - from));
        if (end == text.size())
            break;
        from = end + 1;
        // CR LF counts as one break, and a lone CR or LF each ends a line. For example, "a\r\nb\n"
        // gives "a" and "b", and "a\n\nb" gives "a", "", "b".
        if (text[end] == '\r' && from < text.size() && text[from] == '\n')
            ++from;
    }
    return lines;
}

std::string ApplyReplaceRules(TRegExp& regExp, const std::string& text,
                              const std::string& patterns, const std::string& replacements)
{
    const std::vector<std::string> patternLines = RuleLines(patterns);
    const std::vector<std::string> replacementLines = RuleLines(replacements);
    std::string result = text;
    for (size_t i = 0; i < patternLines.size(); ++i)
        result = ApplyReplaceRule(regExp, result, patternLines[i],
                                  i < replacementLines.size() ? replacementLines[i] : std::string());
    return result;
}

std::string RemoveBlankLines(const std::string& text)
{
    return ReplacedAll(text, "\n\r", "");
}
