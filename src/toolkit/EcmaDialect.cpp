/*
 * Translates ECMAScript patterns into PCRE2 syntax one construct at a time, and expands an
 * ECMAScript replacement string for one match. The pattern pass tracks whether it is inside a
 * character class. A single emit helper writes each output byte together with the pattern offset
 * it came from, which keeps the two in step. The substitution pass reads the match and group
 * boundaries from an ovector of byte-offset pairs into the subject.
 */
#include "toolkit/EcmaDialect.h"

#include <cstring>

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Letter escapes ECMAScript gives a meaning; \B is an assertion, so only outside a class.
bool IsEcmaLetterEscape(char letter, bool inClass)
{
    if (letter == 'B')
        return !inClass;
    // strchr would also match the terminating zero, but the only caller passes an ASCII letter.
    return std::strchr("bdDwWsSfnrtvxuc", letter) != nullptr;
}

// "." of ECMAScript, spelt with PCRE2_ALT_BSUX escapes.
constexpr std::string_view kAnyButLineTerminator = "[^\\n\\r\\u2028\\u2029]";

}  // namespace

std::string EcmaPatternToPcre2(std::string_view pattern, std::vector<std::size_t>& sourceOffsets)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    sourceOffsets.clear();
    sourceOffsets.reserve(pattern.size() + 17);
    // Every output byte gets the offset of the construct that produced it, so all four bytes of
    // \x0B map back to the backslash of \v.
    auto emit = [&](std::string_view text, std::size_t from) {
        out += text;
        sourceOffsets.insert(sourceOffsets.end(), text.size(), from);
    };

    bool inClass = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\\') {
            if (i + 1 == pattern.size()) {
                emit("\\", i);  // PCRE2 rejects a trailing backslash, as ECMAScript does
                ++i;
                continue;
            }
            const char d = pattern[i + 1];
            if (!IsAsciiLetter(d)) {
                // Digits, punctuation, or the lead byte of a character: PCRE2 agrees.
                emit(pattern.substr(i, 2), i);
            } else if (d == 'v') {
                emit("\\x0B", i);
            } else if (d == 'c') {
                if (i + 2 < pattern.size() && IsAsciiLetter(pattern[i + 2])) {
                    emit(pattern.substr(i, 3), i);
                    // This consumes the letter after \c; together with the i += 2 below, the loop
                    // skips all three bytes.
                    ++i;
                } else {
                    // Both the backslash and the c match literally, and the byte after c is read
                    // as ordinary pattern on the next turn.
                    emit("\\\\c", i);
                }
            } else if (IsEcmaLetterEscape(d, inClass)) {
                emit(pattern.substr(i, 2), i);
            } else {
                // Inside a class \B also lands here, so it becomes a plain B.
                emit(pattern.substr(i + 1, 1), i);
            }
            i += 2;
            continue;
        }
        if (inClass) {
            if (c == ']')
                inClass = false;
            // For example, [a[b] becomes [a\[b], which PCRE2 reads as a class of a, [ and b.
            emit(c == '[' ? std::string_view("\\[") : pattern.substr(i, 1), i);
        } else if (c == '[') {
            // "[]" and "[^]" are an empty class and any character (PCRE2_ALLOW_EMPTY_CLASS),
            // so a "]" always closes, as in ECMAScript.
            inClass = true;
            emit("[", i);
            if (i + 1 < pattern.size() && pattern[i + 1] == '^') {
                // The caret gets its own offset, i + 1, and is skipped, so a ']' right after it
                // closes the class at once, as in [^].
                emit("^", i + 1);
                ++i;
            }
        } else if (c == '.') {
            emit(kAnyButLineTerminator, i);
        } else {
            emit(pattern.substr(i, 1), i);
        }
        ++i;
    }
    // The extra entry maps an error offset at the end of the rewritten pattern to the end of the
    // source.
    sourceOffsets.push_back(pattern.size());
    return out;
}

void AppendEcmaSubstitution(std::string& out, std::string_view replacement, std::string_view subject,
                            const std::size_t* ovector, int groupCount)
{
    const std::size_t matchStart = ovector[0];
    const std::size_t matchEnd = ovector[1];
    auto appendGroup = [&](int n) {
        const std::size_t start = ovector[2 * n];
        const std::size_t end = ovector[2 * n + 1];
        // A pair whose start lies after its end is skipped rather than handed to substr.
        if (start != kUnsetOffset && end != kUnsetOffset && start <= end)
            out.append(subject.substr(start, end - start));
    };

    std::size_t i = 0;
    while (i < replacement.size()) {
        const char c = replacement[i];
        // A '$' that is the last byte stays literal.
        if (c != '$' || i + 1 == replacement.size()) {
            out += c;
            ++i;
            continue;
        }
        const char d = replacement[i + 1];
        if (d == '$') {
            out += '$';
        } else if (d == '&') {
            out.append(subject.substr(matchStart, matchEnd - matchStart));
        } else if (d == '`') {
            out.append(subject.substr(0, matchStart));
        } else if (d == '\'') {
            out.append(subject.substr(matchEnd));
        } else if (IsDigit(d)) {
            const int one = d - '0';
            // Two digits are taken only when that group exists: with 3 groups "$12" gives group 1
            // followed by a literal 2, and with 12 groups it gives group 12.
            if (i + 2 < replacement.size() && IsDigit(replacement[i + 2])) {
                const int two = one * 10 + (replacement[i + 2] - '0');
                if (two >= 1 && two <= groupCount) {
                    appendGroup(two);
                    i += 3;
                    continue;
                }
            }
            if (one >= 1 && one <= groupCount) {
                appendGroup(one);
            } else {
                // An unknown group keeps the '$' and advances one byte, so the digit is then
                // copied as plain text; with 2 groups, both "$5" and "$0" stay as written.
                out += '$';
                ++i;
                continue;
            }
        } else {
            // Any other byte after '$' leaves the '$' literal, and that byte is copied on the next
            // turn.
            out += '$';
            ++i;
            continue;
        }
        // Every recognised two-byte form ($$, $&, $`, $' and $n) advances past both of its bytes.
        i += 2;
    }
}
