#pragma once
// Turning a chapter's plain text (line breaks as CR LF) back into the simple HTML of a stored
// chapter page, and filling the page template.
#include <string>

// One-page chapters: an indent before the text and after every break, runs of breaks joined,
// breaks doubled unless the text already holds a blank line.
std::string MarkUpChapterText(std::string text);
// Chapters gathered from several pages: every break kept as it is, no indent.
std::string MarkUpGatheredText(std::string text);

// Plain text made fit to stand in a page as the same text: "&", "<" and ">" escaped.
std::string EscapeSiteText(std::string text);
// Escaped, marked-up text with each tag of the tag rewrite (a picture or a script file, between
// two `marker`s) made a tag again; markers that enclose anything else are dropped and the text
// between them stays escaped.
std::string RestoreMarkedTags(const std::string& html, const std::string& marker);

// The page: every "[[Content]]" of the template replaced by `content`, then every "[[title]]"
// (those inside the content too) by `pageTitle`.
std::string FillArticleTemplate(const std::string& articleTemplate, const std::string& content,
                                const std::string& pageTitle);

// A title as element text of a generated page: "&", "<" and ">" escaped, so that a site's
// title cannot add markup; spaces then written as "&nbsp;" when `spacesAsNbsp`.
std::string TitleForPage(const std::string& title, bool spacesAsNbsp);
