// The TXT export: file names and numbering, the chapter text and its lines, one file or many,
// skipped chapters, names that cannot be files, and writes that fail.
#include <gtest/gtest.h>

#include <filesystem>

#include "TxtTestSupport.h"
#include "support/TempAppDir.h"
#include "toolkit/AppDir.h"
#include "toolkit/TextCodec.h"
#include "toolkit/TextLines.h"
#include "tools/txt/TxtExport.h"

using namespace txttest;
namespace fs = std::filesystem;

namespace {

// How the collection engine marks up a chapter's text.
const char* kMarkedUp = "&nbsp;&nbsp;&nbsp;&nbsp;a<br><br>&nbsp;&nbsp;&nbsp;&nbsp;b";

class TxtExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        request.book.id = "7";
        request.book.name = G("风起云涌");
        // Stored, stored, not fetched, stored, stored without an element "content".
        const char* titles[] = {"第1章 上/下", "第2章 a\\b*c<d>e:f\"g?h|i乗亅", "第3章", "第4章", "第5章"};
        for (int i = 0; i < 5; ++i) {
            const std::string address = std::to_string(100001 + i);
            request.chapters.push_back(Chapter("7", address, titles[i], i == 2 ? 0 : 1));
            if (i < 2 || i == 3)
                StoreChapterPage("7", address, titles[i],
                                 std::string(kMarkedUp) + "<b>" + std::to_string(i + 1) + "</b>");
        }
        WriteFileBytes(dir.File("Book/7/100005.htm"), "<html><body><div id=\"other\">x</div></body></html>");
    }

    fs::path Folder() const { return fs::path(dir.Path()) / "Book" / "Txt" / "风起云涌"; }
    std::string Output(const std::string& name) const { return ReadFileBytes((Folder() / name).string()); }

    TempAppDir dir;
    TxtExportRequest request;
};

}  // namespace

TEST_F(TxtExportTest, OneFilePerChapterNumberedWithCleanTitlesAndSkippedChaptersUsingUpTheirNumbers)
{
    std::vector<std::string> progress;
    const TxtExportResult result = ExportTxt(request, [&](int n, int total, const std::string& title) {
        progress.push_back(std::to_string(n) + "/" + std::to_string(total) + " " + GbToUtf8(title));
    });
    EXPECT_EQ(result.collected, 5);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"000001第1章 上-下.txt", "000002第2章 a-b-c-d-e-f-g-h-i乗亅.txt",
                                        "000004第4章.txt"}));
    // Title, CR LF, body with its run of line breaks shrunk; every line ends in CR LF; no BOM.
    EXPECT_EQ(Output("000001第1章 上-下.txt"), G("第1章 上/下\r\n    a\r\n    b1\r\n"));
    EXPECT_EQ(Output("000004第4章.txt"), G("第4章\r\n    a\r\n    b4\r\n"));
    EXPECT_EQ(progress, (std::vector<std::string>{"1/5 第1章 上/下", "2/5 第2章 a\\b*c<d>e:f\"g?h|i乗亅",
                                                  "3/5 第3章", "4/5 第4章", "5/5 第5章"}));

    // Again without numbering, with a template of its own: files are replaced, titles stay as
    // they are inside the text.
    request.format.numbering = false;
    request.format.extension = ".htm";
    request.format.text = G("【[[title]]】\r[[body]]\n[[title]]");
    ExportTxt(request);
    EXPECT_EQ(Output("第1章 上-下.htm"), G("【第1章 上/下】\r\n    a\r\n    b1\r\n第1章 上/下\r\n"));
    EXPECT_TRUE(fs::exists(Folder() / "000001第1章 上-下.txt"));
}

TEST_F(TxtExportTest, LineBreakHandlingShrinksEveryRunOfLineBreaks)
{
    StoreChapterPage("7", "100001", "t", "a<br><br><br>b<br>");
    request.chapters.resize(1);
    request.format.text = "[[body]]|\r\n\r\n[[title]]";
    request.chapters[0].namec = "T";
    ExportTxt(request);
    EXPECT_EQ(Output("000001T.txt"), "a\r\nb\r\n|\r\nT\r\n");

    request.format.lineBreaks = false;
    ExportTxt(request);
    EXPECT_EQ(Output("000001T.txt"), "a\r\n\r\n\r\nb\r\n|\r\n\r\nT\r\n");
}

TEST(TxtExportLines, EveryLineEndsInCrLf)
{
    const struct {
        const char* text;
        const char* lines;
    } cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\n", "a\r\n"},
        {"\r\n", "\r\n"},
        {"a\nb\rc", "a\r\nb\r\nc\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithCrLfLines(c.text), c.lines) << c.text;
}

TEST_F(TxtExportTest, OneFileHoldsTheChosenChaptersInTheirOrderWithoutRunningLinesTogether)
{
    request.oneFile = true;
    // As selected in the grid: out of order, with a row of another book and a removed row, which
    // are passed over.
    std::vector<ChapterRow> chosen{request.chapters[3], request.chapters[2], Chapter("8", "100001", "别的书"),
                                   request.chapters[0], Chapter("7", "100002", "已删除", -1)};
    request.chapters = chosen;
    const TxtExportResult result = ExportTxt(request);
    EXPECT_EQ(result.collected, 3);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"风起云涌.txt"});
    EXPECT_EQ(Output("风起云涌.txt"), G("第4章\r\n    a\r\n    b4\r\n第1章 上/下\r\n    a\r\n    b1\r\n"));

    // Nothing stored among them: the book's file is written all the same, empty.
    request.chapters = {chosen[1]};
    ExportTxt(request);
    EXPECT_EQ(Output("风起云涌.txt"), "");

    // No chapter at all: nothing is written, not even the folder.
    fs::remove_all(fs::path(dir.Path()) / "Book" / "Txt");
    request.chapters = {chosen[2]};
    EXPECT_EQ(ExportTxt(request).collected, 0);
    EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "Book" / "Txt"));
}

TEST_F(TxtExportTest, NamesThatCannotBeOneFileEndTheExportBeforeAnythingIsWritten)
{
    const fs::path txt = fs::path(dir.Path()) / "Book" / "Txt";
    auto refused = [&](const TxtExportRequest& r, const char* expected) {
        std::string message;
        try {
            ExportTxt(r);
        } catch (const std::runtime_error& e) {
            message = GbToUtf8(e.what());
        }
        EXPECT_NE(message.find(expected), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(txt)) << message;
        EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "Book" / "x")) << message;
    };
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("../x"),
                                    std::string("x/.."), std::string("a\0b", 3)}) {
        for (const bool oneFile : {false, true}) {
            TxtExportRequest r = request;
            r.book.name = name;
            r.oneFile = oneFile;
            refused(r, "不能用作文件夹名");
        }
    }
    TxtExportRequest r = request;
    r.format.extension = "/../../x";
    refused(r, "扩展名");
    r.oneFile = true;
    refused(r, "扩展名");

    // Without numbering and extension a title can name no file; the chapters before it are not
    // written either.
    r = request;
    r.format.numbering = false;
    r.format.extension = "";
    r.chapters[1].namec = "..";
    refused(r, "不能使用");
}

TEST_F(TxtExportTest, AFailedWriteNamesTheFileAndWhyAndLeavesTheEarlierFile)
{
    ExportTxt(request);
    const std::string earlier = Output("000001第1章 上-下.txt");
    request.format.text = "changed [[body]]";
    std::string message;
    {
        ReadOnlyFolder readOnly(Folder());
        try {
            ExportTxt(request);
        } catch (const std::runtime_error& e) {
            message = GbToUtf8(e.what());
        }
    }
    EXPECT_NE(message.find("无法写入文件"), std::string::npos) << message;
    EXPECT_NE(message.find((Folder() / "000001第1章 上-下.txt").string()), std::string::npos) << message;
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    EXPECT_EQ(Output("000001第1章 上-下.txt"), earlier);
    EXPECT_EQ(FolderNames(Folder()).size(), 3u);  // no temporary file left behind

    // A file where the book's folder should be.
    fs::remove_all(Folder());
    WriteFileBytes(Folder().string(), "x");
    message.clear();
    try {
        ExportTxt(request);
    } catch (const std::runtime_error& e) {
        message = GbToUtf8(e.what());
    }
    EXPECT_NE(message.find("无法建立文件夹"), std::string::npos) << message;
    EXPECT_NE(message.find(Folder().string()), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes(Folder().string()), "x");
}
