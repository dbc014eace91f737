#include "tools/txt/TxtOptionLine.h"

#include <cctype>
#include <cstring>

namespace {

// Control characters and the space; a NUL ends the text as it ended the old reader's.
bool IsBlank(char c)
{
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

// From the opening quote at `at`: the text up to the closing quote, two quotes standing for one.
// Without a closing quote the field runs to the end.
std::string QuotedField(const std::string& text, size_t& at)
{
    std::string field;
    for (++at; at < text.size() && text[at] != '\0'; ++at) {
        if (text[at] != '"') {
            field += text[at];
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            ++at;
            continue;
        }
        ++at;  // past the closing quote
        break;
    }
    return field;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a decimal number, as a conversion to floating point takes it (blanks around, a sign,
// digits with at most one point, an exponent), is non-zero; nothing when it is no number.
std::optional<bool> NonZeroNumber(const std::string& text)
{
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    };
    skipBlanks();
    const size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0;
    while (at < text.size() && IsDigit(text[at]))
        ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at]))
            ++at, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent >= text.size() || !IsDigit(text[exponent]))
            return std::nullopt;
        at = exponent;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
    }
    const std::string number = text.substr(start, at - start);
    skipBlanks();
    if (at != text.size())
        return std::nullopt;
    // Any digit other than 0 before the exponent makes it non-zero.
    return number.substr(0, number.find_first_of("eE")).find_first_of("123456789") != std::string::npos;
}

bool SameLetters(const std::string& text, const char* word)
{
    if (text.size() != std::strlen(word))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

}  // namespace

std::vector<std::string> TxtOptionFields(const std::string& firstLine)
{
    const size_t close = firstLine.find(']');
    const std::string text =
        close == std::string::npos || close == 0 ? std::string() : firstLine.substr(1, close - 1);
    std::vector<std::string> fields;
    size_t at = 0;
    auto ended = [&] { return at >= text.size() || text[at] == '\0'; };
    while (!ended() && IsBlank(text[at]))
        ++at;
    while (!ended()) {
        if (text[at] == '"') {
            fields.push_back(QuotedField(text, at));
        } else {
            const size_t start = at;
            while (!ended() && !IsBlank(text[at]) && text[at] != ',')
                ++at;
            fields.push_back(text.substr(start, at - start));
        }
        while (!ended() && IsBlank(text[at]))
            ++at;
        if (!ended() && text[at] == ',') {
            ++at;
            if (ended())
                fields.emplace_back();  // a comma at the end leaves an empty last field
            while (!ended() && IsBlank(text[at]))
                ++at;
        }
    }
    return fields;
}

std::optional<bool> TxtTruthValue(const std::string& field)
{
    if (const std::optional<bool> number = NonZeroNumber(field))
        return number;
    if (SameLetters(field, "true"))
        return true;
    if (SameLetters(field, "false"))
        return false;
    return std::nullopt;
}
