#pragma once
// What every XML document of an e-book shares: escaping, the characters XML allows, the XHTML
// frame. Texts are UTF-8, the encoding of every file of the book.
#include <string>

// `text` with '&', '<', '>' and '"' escaped, for element content and attribute values.
std::string XmlEscaped(const std::string& text);

// The document less what XML 1.0 forbids (control characters other than tab and line breaks,
// U+FFFE, U+FFFF), so that no stored text can make a document ill-formed.
std::string XmlDocumentBytes(std::string document);

// The start of an XHTML content document up to and including "<body>", language zh-CN,
// with `title` (escaped here) and a link to the style sheet at `styleHref`.
std::string XhtmlStart(const std::string& title, const std::string& styleHref);
inline constexpr char kXhtmlEnd[] = "</body>\n</html>\n";
