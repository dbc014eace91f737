/*
 * Builds a chapter's XHTML document from its paragraphs. Each text span is escaped into the line,
 * each picture span becomes an img tag at the path pictureHref gives, and the finished text is
 * turned into XML document bytes.
 */
#include "tools/epub/EpubChapterDocument.h"

#include "tools/epub/EpubXml.h"

std::string EpubChapterDocument(const std::string& title, const std::vector<EpubParagraph>& paragraphs,
                                const EpubPictureHref& pictureHref, const std::string& styleHref)
{
    std::string doc = XhtmlStart(title, styleHref);
    doc += "<h2>" + XmlEscaped(title) + "</h2>\n";
    std::string line;
    for (const EpubParagraph& paragraph : paragraphs) {
        line.clear();
        bool hasText = false;
        for (const EpubSpan& span : paragraph) {
            // Any text span makes the paragraph a plain <p>, even when its text is empty. A
            // paragraph holding only pictures gets class "pic".
            if (!span.picture) {
                line += XmlEscaped(span.text);
                hasText = true;
                continue;
            }
            const std::string href = pictureHref(span.text);
            if (!href.empty())
                line += "<img src=\"" + XmlEscaped(href) + "\" alt=\"\"/>";
        }
        // Paragraphs with nothing written are left out entirely, for example those whose only
        // pictures got an empty href.
        if (line.empty())
            continue;
        doc += hasText ? "<p>" : "<p class=\"pic\">";
        doc += line;
        doc += "</p>\n";
    }
    doc += kXhtmlEnd;
    return XmlDocumentBytes(doc);
}
