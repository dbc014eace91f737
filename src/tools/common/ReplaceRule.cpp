/*
 * Runs the forum poster's replacement rules. RuleLines splits the pattern and replacement boxes
 * through the toolkit's ForEachLine. ApplyReplaceRules pairs the lines by number and feeds each
 * result into the next rule. ApplyReplaceRule prepends, appends or replaces regular-expression
 * matches.
 */
#include "tools/common/ReplaceRule.h"

#include "toolkit/RegExp.h"
#include "toolkit/TextLines.h"
#include "toolkit/TextReplace.h"

std::string ApplyReplaceRule(TRegExp& regExp, const std::string& text, const std::string& pattern,
                             const std::string& replacement)
{
    // The literal backslash-n becomes CR LF for every kind of rule, including [start] and [end].
    const std::string inserted = ReplacedAll(replacement, "\\n", "\r\n");
    regExp.SetPattern(pattern);
    // [start] wins over [end] when a pattern holds both. Neither marker rule runs the expression,
    // though the pattern stays set.
    if (pattern.find("[start]") != std::string::npos)
        return inserted + text;
    if (pattern.find("[end]") != std::string::npos)
        return text + inserted;
    return regExp.Replace(text, inserted);
}

std::vector<std::string> RuleLines(const std::string& text)
{
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string ApplyReplaceRules(TRegExp& regExp, const std::string& text, const std::string& patterns,
                              const std::string& replacements)
{
    const std::vector<std::string> patternLines = RuleLines(patterns);
    const std::vector<std::string> replacementLines = RuleLines(replacements);
    std::string result = text;
    // Rule i takes replacement line i. With patterns "a" and "b" and the single replacement "x",
    // matches of "a" become "x" and matches of "b" are deleted.
    for (size_t i = 0; i < patternLines.size(); ++i)
        result = ApplyReplaceRule(regExp, result, patternLines[i],
                                  i < replacementLines.size() ? replacementLines[i] : std::string());
    return result;
}

std::string RemoveBlankLines(const std::string& text)
{
    // For example, "x\r\n\r\ny" loses its "\n\r" and becomes "x\r\ny".
    return ReplacedAll(text, "\n\r", "");
}
