#pragma once
// A book's chapters as the collection engine stored them: their rows in the library and their
// page files (ChapterPagePath in db/LibraryFiles.h), whose element "content" holds the text. The
// output tools (TXT export, forum poster, e-book export) read chapters through here.
#include <filesystem>
#include <string>
#include <vector>

#include "db/LibraryFiles.h"
#include "tools/common/ToolHost.h"

class DbConnection;
class TDxHtmlElement;
class TDxHtmlParser;

// The book's chapters that are not removed, in ascending local number. Raises DbError when the
// rows cannot be read.
std::vector<ChapterRow> BookChapters(DbConnection& connection, const std::string& bookKey);

enum class ChapterContent { Found, MissingPage, NoContentElement };

// Loads the chapter's page into `html` and finds its element "content" (`element` then stays
// valid until `html` loads another text). A page that is missing or cannot be read, or has no
// such element, is told apart instead of raising, so that an export can skip it.
ChapterContent LoadChapterContent(TDxHtmlParser& html, const std::string& bookKey, const std::string& address,
                                  TDxHtmlElement*& element);
