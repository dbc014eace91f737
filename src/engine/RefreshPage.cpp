// A short page that sends the browser on with <meta http-equiv=refresh content="0;url=...">
// stands between some sites' addresses and their real pages. The test is literal on purpose
// (exact bytes, fixed offsets): the sites' rules were written against what it follows and what
// it leaves alone, so it must not become cleverer.
#include <cstddef>
#include <string>

#include "engine/Downloader.h"
#include "toolkit/Gb18030.h"
#include "toolkit/MyFunction.h"

namespace {

constexpr std::size_t kShortPageCharacters = 200;

// Counts the characters of 8-bit text up to `limit`; a two- or four-byte GB18030 character
// counts as one.
std::size_t CharactersUpTo(const std::string& text, std::size_t limit)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < limit; ++count) {
        i += Gb18030CharLength(text, i);
    }
    return count;
}

// The bytes from 1-based position `from` up to, not including, position `to` ("" when
// `to` <= `from`, cut at the end of the text).
std::string BytesBetween(const std::string& text, int from, int to)
{
    if (to <= from || from < 1 || static_cast<std::size_t>(from) > text.size())
        return {};
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
}

}  // namespace

std::string RefreshPageTarget(const std::string& page)
{
    if (CharactersUpTo(page, kShortPageCharacters) >= kShortPageCharacters)
        return {};
    if (page.find("http-equiv=refresh") == std::string::npos)
        return {};
    const std::size_t url = page.find("url");
    if (url == std::string::npos)
        return {};

    // 1-based, as the positions of PosAfter. The byte right after "url" (normally "=") is
    // skipped unseen; the one after it decides whether the address is quoted.
    const int n = static_cast<int>(url) + 1;
    const std::size_t formByte = static_cast<std::size_t>(n + 4 - 1);
    if (formByte >= page.size())
        return {};
    const char form = page[formByte];

    if (form == '\'' || form == '"') {
        const int close = PosAfter(n + 5, page, std::string(1, form));
        return BytesBetween(page, n + 5, close);  // no closing quote: close == n + 5, so ""
    }

    // Both ends are searched from the second byte of the address on; with neither in the text,
    // only the address's first byte is taken.
    const int space = PosAfter(n + 5, page, " ");
    const int bracket = PosAfter(n + 5, page, ">");
    int end = n + 5;
    if (space != n + 5 && bracket != n + 5)
        end = space < bracket ? space : bracket;
    else if (space != n + 5)
        end = space;
    else if (bracket != n + 5)
        end = bracket;
    return BytesBetween(page, n + 4, end);
}
