/*
 * Turns the program's 8-bit text into what a Discuz forum reads, and the forum's answers back into
 * that text. This covers percent-encoded form bodies, the charset named in a header or meta
 * element, and conversion to UTF-8 for the UTF-8 edition. It also measures a subject as the forum
 * does, after PHP-style trimming and HTML escaping. FitForumSubject cuts a title to whole GB18030
 * characters by measuring each longer prefix with ForumSubjectBytes.
 */
#include "tools/poster/ForumForm.h"

#include <cctype>
#include <cstring>

#include "toolkit/Gb18030.h"
#include "toolkit/TextCodec.h"

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The charset named after "charset=" in `text` from `from` on, lower case; "" when none.
std::string CharsetNamed(const std::string& lowerText, size_t from = 0, size_t to = std::string::npos)
{
    // The parser expects "charset", optional blanks, "=", then optional blanks or quotes, and then
    // a name of letters, digits, "-" and "_". For example, text/html; charset="GBK" gives "gbk".
    const size_t at = lowerText.find("charset", from);
    // A "charset" found at or past `to` lies outside the element being read.
    if (at == std::string::npos || at >= to)
        return {};
    size_t i = lowerText.find_first_not_of(" \t", at + 7);
    if (i == std::string::npos || lowerText[i] != '=')
        return {};
    i = lowerText.find_first_not_of(" \t\"'", i + 1);
    if (i == std::string::npos)
        return {};
    size_t end = i;
    // Stopping at `to` keeps a name from running past the meta element's ">".
    while (end < lowerText.size() && end < to &&
           (std::isalnum(static_cast<unsigned char>(lowerText[end])) || lowerText[end] == '-' ||
            lowerText[end] == '_'))
        ++end;
    return lowerText.substr(i, end - i);
}

// The charset of the first meta element that names one.
std::string MetaCharset(const std::string& page)
{
    const std::string lower = Lower(page);
    // Each "<meta" is read up to its next ">", and the first one that names a charset wins. A meta
    // without a ">" is read to the page's end, and the search stops after it.
    for (size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 5)) {
        const size_t end = lower.find('>', at);
        const std::string name = CharsetNamed(lower, at, end);
        if (!name.empty())
            return name;
        if (end == std::string::npos)
            break;
    }
    return {};
}

// Whitespace PHP's trim() takes away.
bool PhpTrimmed(char c)
{
    // These are the six characters that PHP's trim() removes by default.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0' || c == '\x0B';
}

std::string PhpTrim(const std::string& text)
{
    size_t from = 0, to = text.size();
    while (from < to && PhpTrimmed(text[from]))
        ++from;
    while (to > from && PhpTrimmed(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

// "&#" followed by 3 to 5 digits or "x" and 4 hex digits, then ";": an entity the forum's
// escaping leaves as it is.
bool NumericEntityAt(const std::string& text, size_t at)
{
    if (text.compare(at, 2, "&#") != 0)
        return false;
    size_t i = at + 2;
    size_t digits = 0;
    // "&#x4e2d;" passes, but a hex entity with fewer or more than four digits does not.
    if (i < text.size() && text[i] == 'x') {
        ++i;
        while (i < text.size() && digits < 4 && std::isxdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
        return digits == 4 && i < text.size() && text[i] == ';';
    }
    // Digits are read up to five, so "&#20013;" passes. "&#12;" fails with too few digits, and
    // "&#123456;" fails because a sixth digit stands where ";" must be.
    while (i < text.size() && digits < 5 && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    return digits >= 3 && i < text.size() && text[i] == ';';
}

bool LeftAsIs(unsigned char c)
{
    // A space is not in this set, so it is sent as "%20" rather than "+".
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '*' || c == '~';
}

}  // namespace

std::string EncodeFormValue(const std::string& value)
{
    // Each other byte is written as two hex digits, high nibble first. For example, byte 0xD6
    // becomes "%D6".
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (const char byte : value) {
        const auto c = static_cast<unsigned char>(byte);
        if (LeftAsIs(c)) {
            out += byte;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string EncodeFormBody(const std::vector<FormField>& fields)
{
    std::string body;
    for (const FormField& field : fields) {
        if (!body.empty())
            body += '&';
        body += field.name + "=" + EncodeFormValue(field.value);
    }
    return body;
}

std::string DecodeForumAnswer(const std::string& body)
{
    // A body that is not valid UTF-8 is returned as it came.
    if (body.empty() || !IsValidUtf8(body))
        return body;
    std::string text = Utf8ToGb(body);
    // If the conversion yields nothing, the raw body is kept rather than an empty page.
    return text.empty() ? body : text;
}

ForumCharset ForumCharsetOf(const std::string& contentType, const std::string& page)
{
    std::string name = CharsetNamed(Lower(contentType));
    if (name.empty())
        name = MetaCharset(page);
    // Only "utf-8" or "utf8" selects the UTF-8 edition. Every other name, and no name at all,
    // gives Gbk.
    return name == "utf-8" || name == "utf8" ? ForumCharset::Utf8 : ForumCharset::Gbk;
}

std::string InForumCharset(const std::string& text, ForumCharset charset)
{
    return charset == ForumCharset::Utf8 ? GbToUtf8(text) : text;
}

std::size_t ForumSubjectBytes(const std::string& subject, ForumCharset charset)
{
    // Escaping looks at ASCII bytes only, which no multi-byte character of either charset
    // contains, so it can be measured on the converted text byte by byte.
    const std::string text = InForumCharset(PhpTrim(subject), charset);
    std::size_t bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        // An "&" costs 5 bytes as "&amp;", unless a numeric entity starts there. For example,
        // "A&B" measures 1 + 5 + 1 = 7 bytes.
        case '&': bytes += NumericEntityAt(text, i) ? 1 : 5; break;
        case '"': bytes += 6; break;
        case '<':
        case '>': bytes += 4; break;
        default: bytes += 1;
        }
    }
    return bytes;
}

std::string FitForumSubject(const std::string& title, ForumCharset charset)
{
    // A title that fits is returned as given, untrimmed.
    if (ForumSubjectBytes(title, charset) <= kForumSubjectBytes)
        return title;
    const std::string trimmed = PhpTrim(title);
    std::string fitted;
    // A "&" may only stay unescaped with the entity behind it, so each candidate is measured
    // whole; titles are short.
    for (size_t at = 0; at < trimmed.size();) {
        // The prefix grows by one whole character at a time. If the first character alone is too
        // long, the result is empty.
        const size_t length = Gb18030CharLength(trimmed, at);
        const std::string longer = trimmed.substr(0, at + length);
        if (ForumSubjectBytes(longer, charset) > kForumSubjectBytes)
            break;
        fitted = longer;
        at += length;
    }
    return fitted;
}
