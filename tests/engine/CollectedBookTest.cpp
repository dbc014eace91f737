// What the engine stores is what the output tools read: a collected book exported as text and
// as an e-book with its picture.
#include "EngineFixture.h"

#include "tools/EpubTestSupport.h"
#include "tools/common/StoredChapters.h"
#include "tools/epub/EpubExport.h"
#include "tools/txt/TxtExport.h"

TEST_F(EngineTest, ACollectedBookExportsAsText)
{
    // The rule's second argument is the word that the text export is later expected to lack.
    AddRule("", "广告");
    const TMType book = AddBook("收集的书", "/x/index.htm");
    site.SetPage("/x/index.htm", TocPage({{"1.htm", "第一章 起"}, {"2.htm", "第二章 承"}}));
    site.SetPage("/x/1.htm", ChapterPage("　　第一段。广告<br><br>　　第二段 有空格。"));
    site.SetPage("/x/2.htm", ChapterPage("　　只有一段<img src=\"p.png\">。"));
    site.SetFile("/x/p.png", epubtest::kTinyPng, "image/png");
    // RunUpdate returns once the queued update has finished.
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    TxtExportRequest request;
    request.book = book;
    // The chapters are read back from the database, so the export sees exactly what the engine
    // stored.
    request.chapters = BookChapters(connection, book.id);
    request.oneFile = true;
    const TxtExportResult result = ExportTxt(request);
    // Both chapters are collected and neither is skipped.
    EXPECT_EQ(result.collected, 2);
    EXPECT_EQ(result.skipped, 0);

    // The export lands in Book/Txt/<name>/<name>.txt. The book name is converted to UTF-8 for the
    // path, and the file is decoded from the 8-bit encoding.
    const std::string text = GbToUtf8(
        ReadFileBytes(dir.File("Book/Txt/" + GbToUtf8(book.name) + "/" + GbToUtf8(book.name) + ".txt")));
    // Chapter titles end with CRLF in the text output.
    EXPECT_NE(text.find("第一章 起\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("第一段。"), std::string::npos) << text;
    EXPECT_EQ(text.find("广告"), std::string::npos) << text;
    EXPECT_NE(text.find("第二段 有空格。"), std::string::npos) << text;
    EXPECT_NE(text.find("第二章 承\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("只有一段"), std::string::npos) << text;
}

TEST_F(EngineTest, ACollectedBookMakesAValidEpubWithItsPicture)
{
    AddRule();
    const TMType book = AddBook("图书", "/e/index.htm");
    // The angle brackets in the title and the & in the body make the e-book's markup depend on
    // correct escaping. The EpubCheck run at the end verifies the result.
    site.SetPage("/e/index.htm", TocPage({{"1.htm", "第一章 <起>"}}));
    site.SetPage("/e/1.htm", ChapterPage("　　一段。<img src=\"p.png\"><br>　　二段 & 三段。"));
    site.SetFile("/e/p.png", epubtest::kTinyPng, "image/png");
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    EpubExportRequest request;
    request.book = book;
    request.chapters = BookChapters(connection, book.id);
    request.target = dir.File("book.epub");
    const EpubExportResult result = ExportEpub(request);
    EXPECT_EQ(result.included, 1);
    const std::vector<epubtest::Entry> entries = epubtest::ReadEpub(request.target);
    int pictures = 0;
    for (const epubtest::Entry& entry : entries)
        pictures += entry.name.find("images/") != std::string::npos && entry.bytes == epubtest::kTinyPng;
    EXPECT_EQ(pictures, 1);
    const epubtest::EpubCheck check = epubtest::RunEpubCheck(request.target);
    EXPECT_TRUE(check.passed) << check.output;
}
