#pragma once
// One chapter of an e-book as an XHTML content document.
#include <functional>
#include <string>
#include <vector>

#include "tools/epub/EpubChapterText.h"

// Where a picture named by the stored page lies in the book, relative to the chapter document
// ("../images/p0001.jpg"); "" leaves the picture out.
using EpubPictureHref = std::function<std::string(const std::string& pictureName)>;

// The document (UTF-8): `title` as its heading, then the paragraphs; a
// paragraph of pictures only is centred instead of indented.
std::string EpubChapterDocument(const std::string& title, const std::vector<EpubParagraph>& paragraphs,
                                const EpubPictureHref& pictureHref, const std::string& styleHref);
