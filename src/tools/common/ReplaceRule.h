#pragma once
// The replacement rules the forum poster applies to each chapter before posting it. A rule is a
// pattern line and the replacement line of the same number:
//   - a pattern holding "[start]" puts the replacement in front of the text,
//   - otherwise one holding "[end]" appends the replacement,
//   - any other pattern is a regular expression whose matches become the replacement.
// In the replacement, backslash + "n" stands for a line break (CR LF).
#include <string>
#include <vector>

#include "toolkit/TextReplace.h"

class TRegExp;

// One rule on one text. `regExp` is the caller's pattern object, set to ignore case and to
// replace every match; its pattern is left set to `pattern`. A rejected pattern raises
// TRegExpError with the engine's message.
std::string ApplyReplaceRule(TRegExp& regExp, const std::string& text, const std::string& pattern,
                             const std::string& replacement);

// The lines of a multi-line box's text (CR LF, LF or CR between lines; a last line break does
// not start another line).
std::vector<std::string> RuleLines(const std::string& text);

// Every pattern line in order, each on the result of the one before, with the replacement line
// of the same number ("" where the replacements run out, so that the matches are deleted).
std::string ApplyReplaceRules(TRegExp& regExp, const std::string& text, const std::string& patterns,
                              const std::string& replacements);

// Deletes each LF that a CR follows, with that CR: runs of CR LF shrink to one, so the text has
// no blank lines ("去除多余回车").
std::string RemoveBlankLines(const std::string& text);
