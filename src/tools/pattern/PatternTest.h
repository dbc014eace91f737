#pragma once
// The pattern test tool's two tests, with the settings the collection engine and the forum
// poster use: ignore case on, every match. Texts are 8-bit text with CR LF between lines, as
// the engine's chapter text has them. A pattern the engine rejects raises TRegExpError with the
// engine's message and the position in the pattern; a pattern that backtracks without end raises
// TRegExpError with the engine's limit message.
#include <string>

class TRegExp;

// `sample` with every match of `pattern` replaced by `replacement` ("$1", "$&" and the like
// refer to the match).
std::string ReplaceTest(TRegExp& regExp, const std::string& sample, const std::string& pattern,
                        const std::string& replacement);

// Every match of `pattern` in `sample`, in order, one per line (joined by CR LF); "没有找到匹配项"
// when there is none.
std::string MatchTest(TRegExp& regExp, const std::string& sample, const std::string& pattern);
