/*
 * Makes text fit for the book's XML files. XmlEscaped rewrites the four markup characters.
 * XmlDocumentBytes drops the bytes XML 1.0 forbids, copying only when it finds one. XhtmlStart
 * builds the fixed XHTML opening around an escaped title.
 */
#include "tools/epub/EpubXml.h"

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    // One extra byte in eight leaves room for entities longer than the characters they replace.
    out.reserve(text.size() + text.size() / 8);
    size_t done = 0;
    // Jumps from one special character to the next and copies the run between them whole, so "a<b"
    // becomes "a", "&lt;", "b".
    for (size_t at = text.find_first_of("&<>\""); at != std::string::npos;
         at = text.find_first_of("&<>\"", done)) {
        out.append(text, done, at - done);
        switch (text[at]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += "&quot;"; break;
        }
        done = at + 1;
    }
    out.append(text, done);
    return out;
}

namespace {

// Length of the forbidden character at `at`, 0 when the character there is allowed.
size_t ForbiddenAt(const std::string& text, size_t at)
{
    // Bytes of a multi-byte UTF-8 sequence are all 0x80 or above, so dropping single bytes below
    // 0x20 never cuts a character.
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    if (c == 0xEF && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE)
        return 3;
    return 0;
}

}  // namespace

std::string XmlDocumentBytes(std::string document)
{
    size_t at = 0;
    // The first pass only scans, so a clean document is handed back as it came, with no copy.
    while (at < document.size() && ForbiddenAt(document, at) == 0)
        ++at;
    if (at == document.size())
        return document;  // the usual case: nothing to drop
    // The clean prefix is copied once; after that each byte is either skipped with its whole
    // forbidden sequence or appended.
    std::string out = document.substr(0, at);
    while (at < document.size()) {
        const size_t forbidden = ForbiddenAt(document, at);
        if (forbidden > 0)
            at += forbidden;
        else
            out += document[at++];
    }
    return out;
}

// styleHref goes in as given, unlike the title, so it must hold no double quote or markup.
std::string XhtmlStart(const std::string& title, const std::string& styleHref)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\""
           " xml:lang=\"zh-CN\" lang=\"zh-CN\">\n"
           "<head>\n<title>" +
           XmlEscaped(title) +
           "</title>\n"
           "<link rel=\"stylesheet\" type=\"text/css\" href=\"" +
           styleHref +
           "\"/>\n"
           "</head>\n<body>\n";
}
