#pragma once
// What a picture file is, told from its bytes rather than its name: the engine names pictures
// after their addresses, and sites serve WebP as ".jpg" and pages as ".gif".
#include <string>
#include <string_view>

enum class PictureType { Unknown, Jpeg, Png, Gif, Svg, Webp, Bmp };

PictureType SniffPictureType(std::string_view bytes);

// JPEG, PNG, GIF and SVG go into a book as they are; everything else is converted to PNG.
bool IsEpubCoreType(PictureType type);
// "image/jpeg", ...; "" for the types an e-book does not take.
const char* PictureMediaType(PictureType type);
// ".jpg", ...; "" likewise.
const char* PictureExtension(PictureType type);

// An SVG picture made fit for a book: false when it could run script or reach outside the
// book (script or foreignObject elements, event attributes, links other than to "#...",
// entity declarations) or is not well-formed; otherwise true, with `fit` holding the picture
// without its document type declaration (a DTD from outside is not allowed in a book).
bool SvgFitForBook(const std::string& bytes, std::string& fit);
