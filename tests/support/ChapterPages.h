#pragma once
// Stored chapters for the tests of the output tools: a chapter page filled from the
// Model/article.htm of the temporary AppDir exactly as the collection engine fills it, and the
// grid row of such a chapter. Texts are given in UTF-8.
#include <string>

#include "db/LibraryFiles.h"
#include "db/Records.h"
#include "engine/ChapterMarkup.h"
#include "support/TempAppDir.h"
#include "toolkit/AppDir.h"
#include "toolkit/TextCodec.h"

namespace chapterpages {

inline void StoreChapterPage(const std::string& bookKey, const std::string& address, const std::string& title,
                             const std::string& content)
{
    const std::string articleTemplate = ReadFileBytes(AppDir() + "Model/article.htm");
    WriteFileBytes(ChapterPagePath(bookKey, address),
                   FillArticleTemplate(articleTemplate, Utf8ToGb(content), Utf8ToGb(title)));
}

inline ChapterRow Chapter(const std::string& bookKey, const std::string& address, const std::string& title,
                          int type = 1)
{
    ChapterRow row;
    row.name = bookKey;
    row.address = address;
    row.addressb = "http://127.0.0.1/book/" + address + ".html";
    row.namec = Utf8ToGb(title);
    row.type = type;
    return row;
}

}  // namespace chapterpages
