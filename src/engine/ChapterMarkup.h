#pragma once
// Turning a chapter's plain text (line breaks as CR LF) back into the simple HTML of a stored
// chapter page, and filling the page template.
#include <string>

// One-page chapters: an indent before the text and after every break, runs of breaks joined,
// breaks doubled unless the text already holds a blank line.
std::string MarkUpChapterText(std::string text);
// Chapters gathered from several pages: every break kept as it is, no indent.
std::string MarkUpGatheredText(std::string text);

// The page: every "[[Content]]" of the template replaced by `content`, then every "[[title]]"
// (those inside the content too) by `pageTitle`.
std::string FillArticleTemplate(const std::string& articleTemplate, const std::string& content,
                                const std::string& pageTitle);

// A title as element text of a generated page: "&", "<" and ">" escaped, so that a site's
// title cannot add markup; spaces then written as "&nbsp;" when `spacesAsNbsp`.
std::string TitleForPage(const std::string& title, bool spacesAsNbsp);
