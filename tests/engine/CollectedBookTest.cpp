// What the engine stores is what the output tools read: a collected book exported as text.
#include "EngineFixture.h"

#include "tools/StoredChapters.h"
#include "tools/TxtExport.h"

TEST_F(EngineTest, ACollectedBookExportsAsText)
{
    AddRule("", "广告");
    const TMType book = AddBook("收集的书", "/x/index.htm");
    site.SetPage("/x/index.htm", TocPage({{"1.htm", "第一章 起"}, {"2.htm", "第二章 承"}}));
    site.SetPage("/x/1.htm", ChapterPage("　　第一段。广告<br><br>　　第二段 有空格。"));
    site.SetPage("/x/2.htm", ChapterPage("　　只有一段<img src=\"p.jpg\">。"));
    site.SetPage("/x/p.jpg", "P");
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    TxtExportRequest request;
    request.book = book;
    request.chapters = BookChapters(connection, book.id);
    request.oneFile = true;
    const TxtExportResult result = ExportTxt(request);
    EXPECT_EQ(result.collected, 2);
    EXPECT_EQ(result.skipped, 0);

    const std::string text = GbToUtf8(ReadFileBytes(dir.File("Book/Txt/" + GbToUtf8(book.name) + "/" +
                                                             GbToUtf8(book.name) + ".txt")));
    EXPECT_NE(text.find("第一章 起\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("第一段。"), std::string::npos) << text;
    EXPECT_EQ(text.find("广告"), std::string::npos) << text;
    EXPECT_NE(text.find("第二段 有空格。"), std::string::npos) << text;
    EXPECT_NE(text.find("第二章 承\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("只有一段"), std::string::npos) << text;
}
