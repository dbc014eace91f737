#include "toolkit/Gb18030.h"

namespace {

bool IsLead(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool IsDigit(unsigned char b)
{
    return b >= 0x30 && b <= 0x39;
}

}  // namespace

std::size_t Gb18030CharLength(std::string_view text, std::size_t at)
{
    const std::size_t left = at < text.size() ? text.size() - at : 0;
    if (left == 0)
        return 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    if (!IsLead(byte(0)) || left < 2)
        return 1;
    if (left >= 4 && IsDigit(byte(1)) && IsLead(byte(2)) && IsDigit(byte(3)))
        return 4;
    return 2;
}

std::size_t Gb18030CharStart(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return at;
    // The bytes of a character look like those that start one, so only a walk from the start
    // tells where it begins.
    std::size_t start = 0;
    for (std::size_t next; (next = start + Gb18030CharLength(text, start)) <= at;)
        start = next;
    return start;
}

bool Gb18030IsBoundary(std::string_view text, std::size_t at)
{
    return Gb18030CharStart(text, at) == at;
}
