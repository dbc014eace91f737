#pragma once
// The one rule by which texts are broken into lines: at CR LF, LF or CR; a break at the very
// end of the text adds no empty line after it.
#include <algorithm>
#include <string>
#include <string_view>

template <class OnLine>
void ForEachLine(const std::string& text, OnLine onLine)
{
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", from), text.size());
        onLine(std::string_view(text).substr(from, end - from));
        if (end == text.size())
            break;
        from = end + 1;
        if (text[end] == '\r' && from < text.size() && text[from] == '\n')
            ++from;
    }
}

// Every line followed by CR LF, the last one too.
inline std::string WithCrLfLines(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 32 + 2);
    ForEachLine(text, [&](std::string_view line) { lines.append(line).append("\r\n"); });
    return lines;
}
