#include "toolkit/TextReplace.h"

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    size_t at = text.find(from);
    if (at == std::string::npos)
        return;
    // Built anew in one pass: replacing in place would move the tail once per occurrence.
    std::string out;
    out.reserve(text.size() + (to.size() > from.size() ? text.size() / 4 : 0));
    size_t start = 0;
    while (at != std::string::npos) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
        at = text.find(from, start);
    }
    out.append(text, start, std::string::npos);
    text.swap(out);
}
