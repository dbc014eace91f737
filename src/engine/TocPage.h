#pragma once
// A book's local table of contents, "List.htm" in its folder: the chapters in a two-column
// table, each cell linking to the chapter's page. The contents analysis appends the rows of the
// chapters it found to the page on disk; "重新生成目录" rebuilds it from the database.
#include <string>
#include <vector>

class TDxHtmlParser;

// The row that heads every page's table.
extern const char* const kTocVolumeRow;

// The cell of one chapter; the title is escaped and its spaces written as "&nbsp;".
std::string TocPageCell(const std::string& number, const std::string& title);
// Cells paired into rows, each row followed by CR LF; an odd last cell gets a row of its own.
std::string TocPageRows(const std::vector<std::string>& cells);

// The template filled: "[[Content]]" with the table content, "[[BookName]]" with the name,
// "[[author]]", "[[BookImg]]" and "[[brief]]" removed.
std::string FillBookListTemplate(const std::string& bookListTemplate, const std::string& tableContent,
                                 const std::string& bookName);

enum class TocPageMode { Append, Rebuild };

// Writes the book's List.htm (atomically, creating the book's folder when it is missing).
// Append mode carries over the rows of the page already there, read back from its table
// "t_body" through `html`. Raises std::runtime_error naming the file when it cannot be written.
void WriteTocPage(const std::string& bookListTemplate, TDxHtmlParser& html, const std::string& bookKey,
                  const std::string& bookName, const std::string& rows, TocPageMode mode);
