#pragma once
// One element of the loaded document, with the queries the program asks of it.
// Texts in and out are 8-bit text. Valid until the facade parses another text.
#include <string>

struct GumboInternalNode;

class TDxHtmlElement {
public:
    explicit TDxHtmlElement(const GumboInternalNode* node) : node_(node) {}

    // Upper case: a link is "A".
    std::string tagName() const;
    // The attribute's literal value (a relative href stays relative); "" when it is missing.
    // Attribute names are not case sensitive.
    std::string getAttribute(const std::string& name) const;
    // The text the element shows, line breaks as CR LF, a no-break space as a plain space.
    std::string innerText() const;
    // The markup of the element's children (see HtmlSerializer.h), for callers that need more
    // than the text: pictures, paragraphs.
    std::string innerHTML() const;
    // The same markup as UTF-8, for writers of UTF-8 files (e-books): a long chapter then goes
    // through the code page converter once instead of three times.
    std::string innerHtmlUtf8() const;

private:
    friend class TDxWebElementCollection;
    const GumboInternalNode* node_;
};
