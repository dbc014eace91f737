#pragma once
// A stored chapter's text made ready for an e-book: paragraphs of plain text and pictures,
// taken from the markup of the page's element "content". Texts here are UTF-8, the encoding of
// the book's files: the markup comes from the HTML facade as UTF-8 (innerHtmlUtf8).
#include <string>
#include <vector>

struct EpubSpan {
    bool picture = false;
    // Plain text (no markup, no entities), or the picture's file name as the page names it.
    std::string text;
};
using EpubParagraph = std::vector<EpubSpan>;

// `markup` is the element's inner markup as the HTML facade writes it (TDxHtmlElement::
// innerHtmlUtf8). Each run of line breaks, and each edge of a block element, ends a paragraph.
// White space at a paragraph's start (the stored page's "&nbsp;" indentation, full-width
// spaces) and at its end goes, and so do empty paragraphs: the style sheet indents. Nothing of
// a script survives: script and style elements go with their content, and so do the escaped
// "<script src=...></script>" markers that stored pages show as text. A picture is kept as the
// value of its <img>'s src, unless `withPictures` is false.
std::vector<EpubParagraph> ChapterParagraphs(const std::string& markup, bool withPictures);
