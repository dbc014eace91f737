/*
 * Expands a book's contents address into the addresses to fetch, parsing the page bounds strictly
 * and wording each refusal for the user.
 */
#include "engine/PageRange.h"

#include <charconv>
#include <stdexcept>

#include "toolkit/TextCodec.h"
#include "toolkit/TextReplace.h"

namespace {

// A decimal integer, blanks around it allowed.
long long PageNumber(const std::string& text, const std::string& bookName)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    const std::string digits = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    long long value = 0;
    const char* begin = digits.data();
    const char* end = begin + digits.size();
    // std::from_chars accepts '-' but not '+', so one '+' is skipped here; a lone "+" then parses
    // nothing and is refused.
    if (!digits.empty() && *begin == '+')
        ++begin;
    auto [stop, ec] = std::from_chars(begin, end, value);
    // Empty or all-blank text, trailing junk such as "12a" and values beyond long long all throw.
    if (digits.empty() || ec != std::errc() || stop != end)
        throw std::runtime_error(Utf8ToGb("《") + bookName + Utf8ToGb("》的目录页码 \"") + text +
                                 Utf8ToGb("\" 不是有效的整数，没有开始更新。"));
    return value;
}

}  // namespace

std::vector<std::string> TocAddresses(const TMType& book)
{
    if (book.address.find('*') == std::string::npos)
        return {book.address};
    const long long first = PageNumber(book.startadr, book.name);
    const long long last = PageNumber(book.endadr, book.name);
    std::vector<std::string> addresses;
    // A reversed range yields no addresses rather than an error.
    if (last < first)
        return addresses;
    // A range of 1 to 10000 differs by 9999 and passes with 10000 addresses; 0 to 10000 throws.
    if (last - first >= kMaxTocPages)
        throw std::runtime_error(Utf8ToGb("《") + book.name + Utf8ToGb("》的目录页码范围太大 (") +
                                 book.startadr + "-" + book.endadr + Utf8ToGb(")，没有开始更新。"));
    // Width counts the raw startadr bytes, blanks and '+' included, so startadr "+7" pads 7 to "
    // 7".
    const size_t width = book.startadr.size();
    for (long long i = first; i <= last; ++i) {
        std::string number = std::to_string(i);
        if (number.size() < width)
            number.insert(0, width - number.size(), ' ');
        std::string address = book.address;
        ReplaceAll(address, "*", number);
        addresses.push_back(std::move(address));
    }
    return addresses;
}
