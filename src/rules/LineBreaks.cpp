#include "rules/LineBreaks.h"

std::string WithLineBreaksOf(const std::string& edited, const std::string& original)
{
    if (original.find("\r\n") == std::string::npos)
        return edited;
    // "\r" and "\n" never occur inside a multi-byte character of the 8-bit text.
    std::string text;
    text.reserve(edited.size() + edited.size() / 16);
    for (size_t i = 0; i < edited.size(); ++i) {
        if (edited[i] == '\n' && (i == 0 || edited[i - 1] != '\r'))
            text += '\r';
        text += edited[i];
    }
    return text;
}
