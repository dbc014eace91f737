// EPUB export of stored chapters: books that epubcheck accepts, their structure, and what a
// failed export leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <stdexcept>

#include "EpubTestSupport.h"
#include "toolkit/FilePaths.h"
#include "tools/epub/EpubExport.h"
#include "tools/epub/EpubPackage.h"

using namespace epubtest;
namespace fs = std::filesystem;

namespace {

// A minimal well-formed SVG, stored below as 100001_4.svg, which becomes p0004.svg in the book.
const std::string kSvg =
    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
    "<circle cx=\"2\" cy=\"2\" r=\"2\"/></svg>\n";

class EpubExportTest : public ::testing::Test {
protected:
    // Book 7 gets one chapter for each case the export must handle: text with pictures, an escaped
    // title with scripts, a row without a page, a page without a content element, the row marked
    // -1, and a chapter of several pages.
    void SetUp() override
    {
        book.id = "7";
        book.name = Utf8ToGb("风起云涌");
        book.address = "http://127.0.0.1/book/index.html";

        // Chapter 100001 holds indented text, pictures on lines of their own, 100001_1.jpg used a
        // second time inline, a picture that is never stored, and an [IMG] address that has to
        // stay text.
        StoreChapterPage("7", "100001", "第一章 风起",
                         "&nbsp;&nbsp;&nbsp;&nbsp;夜色渐深。<br><br>"
                         "<img src=\"100001_1.jpg\"><br><img src=\"100001_2.png\"><br>"
                         "<img src=\"100001_3.gif\"><br><img src=\"100001_4.svg\"><br>"
                         "<img src=\"100001_5.jpg\"><br>又见<img src=\"100001_1.jpg\">一次<br><br>"
                         "&nbsp;&nbsp;&nbsp;&nbsp;[IMG]http://127.0.0.1/x.jpg[/IMG]<br>");
        StorePicture("7", "100001_1.jpg", kTinyJpeg);
        StorePicture("7", "100001_2.png", kTinyPng);
        StorePicture("7", "100001_3.gif", kTinyGif);
        StorePicture("7", "100001_4.svg", kSvg);
        // 100001_5.jpg never arrived.
        StoreChapterPage("7", "100002", "<b>第九章</b>",
                         "&nbsp;&nbsp;&nbsp;&nbsp;A&amp;B &lt;i&gt;斜&lt;/i&gt; 𠀀𪚥<br><br>"
                         "<script src=\"100002_1.txt\"></script>"
                         "&lt;script&nbsp;src=\"100002_2.txt\"&gt;&lt;/script&gt;<br>"
                         "<SCRIPT>alert(1)</SCRIPT>结尾<br>");
        // 100003 has no page.
        WriteFileBytes(ChapterPagePath("7", "100004"), "<html><body><p>no content here</p></body></html>");
        // 100005 has a stored page, yet its row is marked -1, so the page alone does not bring a
        // chapter into the book.
        StoreChapterPage("7", "100005", "已删除", "删除的章节");
        // The title "A&B" needs escaping in XHTML; the picture name with a space and a CJK
        // character has to be found as stored.
        StoreChapterPage("7", "100006", "A&B",
                         "首页<br><img src=\"100006_0_1.jpg\"><br>"
                         "<p>----------------------页面[1]-------------------<p><br>"
                         "次页<img src=\"100006_1_1 图.png\"><br>"
                         "<p>----------------------页面[2]-------------------<p><br>");
        StorePicture("7", "100006_0_1.jpg", kTinyJpeg);
        StorePicture("7", "100006_1_1 图.png", kTinyPng);

        // Later tests pick rows by index: [2] is 100003 (no page), [3] is 100004 (no content), [4]
        // is 100005 (-1), and [5] is 100006.
        chapters = {Chapter("7", "100001", "第一章 风起"), Chapter("7", "100002", "<b>第九章</b>"),
                    Chapter("7", "100003", "A&B", 0),      Chapter("7", "100004", "无正文"),
                    Chapter("7", "100005", "已删除", -1),  Chapter("7", "100006", "A&B")};
    }

    // Each call builds a fresh request for the whole book whose target lies in the temporary
    // folder; tests then change chapters, pictures or author on the copy.
    EpubExportRequest Request(const std::string& fileName)
    {
        EpubExportRequest request;
        request.book = book;
        request.chapters = chapters;
        request.target = fs::path(dir.Path()) / fileName;
        return request;
    }

    // The content documents in spine order.
    std::vector<std::string> SpineDocuments(const std::vector<Entry>& entries)
    {
        const std::string opf = EntryText(entries, "OEBPS/content.opf");
        std::vector<std::string> documents;
        // The search starts at "<spine" so that only the itemrefs are read, in reading order; each
        // idref such as c00001 names OEBPS/text/c00001.xhtml.
        for (const std::string& id : AttributeValues(opf.substr(opf.find("<spine")), "idref"))
            documents.push_back(EntryText(entries, "OEBPS/text/" + id + ".xhtml"));
        return documents;
    }

    // The temporary application folder where the stored pages and pictures live for the test.
    TempAppDir dir;
    TMType book;
    std::vector<ChapterRow> chapters;
};

// Only those lines of the documents that hold text, for comparing whole chapters.
std::string Body(const std::string& xhtml)
{
    // Skips the six characters of "<body>" and the line break after it, so the result starts at
    // the chapter's <h2>.
    const size_t start = xhtml.find("<body>") + 7;
    // Stops right before "</body>", so the line break after the last paragraph stays, matching the
    // "\n" at the end of each expected body.
    return xhtml.substr(start, xhtml.find("</body>") - start);
}

}  // namespace

TEST_F(EpubExportTest, EveryExportedBookPassesEpubcheck)
{
    // Of the six rows, 100001, 100002 and 100006 go in; 100003 and 100004 are left out; 100005
    // counts as neither.
    EpubExportRequest all = Request("all.epub");
    const EpubExportResult result = ExportEpub(all);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.included, 3);
    EXPECT_EQ(result.leftOut, 2);  // no page; no element "content"

    EpubExportRequest selected = Request("selected.epub");
    // The row title " \x01" holds nothing to show, so the contents fall back to "第4章", 4 being its
    // place in this selection.
    StoreChapterPage("7", "100007", " ", "无题");
    // The grid's order; a chapter without a title still needs an entry in the contents.
    selected.chapters = {chapters[5], chapters[3], chapters[0], Chapter("7", "100007", " \x01")};
    // An author holding & and < must come out escaped, or epubcheck would reject the package.
    selected.author = Utf8ToGb("佚名 & <某>");
    ASSERT_TRUE(ExportEpub(selected).written);
    EXPECT_NE(EntryText(ReadEpub(selected.target), "OEBPS/nav.xhtml").find(">第4章</a>"), std::string::npos);

    // A file name with CJK characters and a space must work both for the export and for the quoted
    // epubcheck command.
    EpubExportRequest noPictures = Request("无图 书.epub");
    noPictures.withPictures = false;
    ASSERT_TRUE(ExportEpub(noPictures).written);

    // Every book must be free of errors and warnings; the checker's full output is printed when
    // one is not.
    for (const char* name : {"all.epub", "selected.epub", "无图 书.epub"}) {
        const EpubCheck check = RunEpubCheck(fs::path(dir.Path()) / name);
        EXPECT_TRUE(check.passed) << name << "\n" << check.output;
    }
}

TEST_F(EpubExportTest, ChaptersInOrderWithTheirTextPicturesAndNoScript)
{
    ASSERT_TRUE(ExportEpub(Request("book.epub")).written);
    const std::vector<Entry> entries = ReadEpub(fs::path(dir.Path()) / "book.epub");
    ASSERT_FALSE(entries.empty());
    // The mimetype entry comes first, stored uncompressed, with exactly "application/epub+zip", as
    // the EPUB container format requires.
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(entries[0].bytes, "application/epub+zip");
    // Pictures are numbered in order of first use across the chapters: p0001 to p0004 come from
    // 100001, the missing 100001_5.jpg takes no number, and p0005 and p0006 come from 100006.
    EXPECT_EQ(EntryNames(entries, "OEBPS/images/"),
              (std::vector<std::string>{"OEBPS/images/p0001.jpg", "OEBPS/images/p0002.png",
                                        "OEBPS/images/p0003.gif", "OEBPS/images/p0004.svg",
                                        "OEBPS/images/p0005.jpg", "OEBPS/images/p0006.png"}));
    // Picture bytes go into the book unchanged.
    EXPECT_EQ(EntryText(entries, "OEBPS/images/p0002.png"), kTinyPng);

    const std::vector<std::string> documents = SpineDocuments(entries);
    // Three chapter documents: 100001, 100002 and 100006.
    ASSERT_EQ(documents.size(), 3u);
    // The line of the missing picture disappears, the repeated 100001_1.jpg reuses p0001 inline,
    // and the [IMG] address stays text.
    EXPECT_EQ(Body(documents[0]),
              "<h2>第一章 风起</h2>\n<p>夜色渐深。</p>\n"
              "<p class=\"pic\"><img src=\"../images/p0001.jpg\" alt=\"\"/></p>\n"
              "<p class=\"pic\"><img src=\"../images/p0002.png\" alt=\"\"/></p>\n"
              "<p class=\"pic\"><img src=\"../images/p0003.gif\" alt=\"\"/></p>\n"
              "<p class=\"pic\"><img src=\"../images/p0004.svg\" alt=\"\"/></p>\n"
              "<p>又见<img src=\"../images/p0001.jpg\" alt=\"\"/>一次</p>\n"
              "<p>[IMG]http://127.0.0.1/x.jpg[/IMG]</p>\n");
    // The title's markup is escaped, not applied; both real and escaped script markers are gone,
    // and the line they filled leaves no empty paragraph.
    EXPECT_EQ(Body(documents[1]),
              "<h2>&lt;b&gt;第九章&lt;/b&gt;</h2>\n<p>A&amp;B &lt;i&gt;斜&lt;/i&gt; 𠀀𪚥</p>\n<p>结尾</p>\n");
    // The page separator lines of the multi-page chapter stay as ordinary paragraphs.
    EXPECT_EQ(
        Body(documents[2]),
        "<h2>A&amp;B</h2>\n<p>首页</p>\n<p class=\"pic\"><img src=\"../images/p0005.jpg\" alt=\"\"/></p>\n"
        "<p>----------------------页面[1]-------------------</p>\n"
        "<p>次页<img src=\"../images/p0006.png\" alt=\"\"/></p>\n"
        "<p>----------------------页面[2]-------------------</p>\n");

    const std::string nav = EntryText(entries, "OEBPS/nav.xhtml");
    // The nav document links the stylesheet first and then each chapter once, in spine order.
    EXPECT_EQ(AttributeValues(nav, "href"),
              (std::vector<std::string>{"style.css", "text/c00001.xhtml", "text/c00002.xhtml",
                                        "text/c00003.xhtml"}));
    EXPECT_NE(nav.find(">&lt;b&gt;第九章&lt;/b&gt;</a>"), std::string::npos);
    const std::string ncx = EntryText(entries, "OEBPS/toc.ncx");
    EXPECT_EQ(AttributeValues(ncx, "src"),
              (std::vector<std::string>{"text/c00001.xhtml", "text/c00002.xhtml", "text/c00003.xhtml"}));

    // Every entry, pictures included, is lowercased byte by byte, so "script" in any letter case
    // anywhere in the book fails the test.
    for (const Entry& entry : entries) {
        std::string lower = entry.bytes;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        EXPECT_EQ(lower.find("script"), std::string::npos) << entry.name;
    }
}

TEST_F(EpubExportTest, SelectedChaptersKeepTheGridsOrderAndPicturesCanBeLeftOut)
{
    EpubExportRequest request = Request("book.epub");
    // The selection's order, 100006 before 100001, is kept; the -1 row is counted neither as
    // included nor as left out.
    request.chapters = {chapters[5], chapters[4], chapters[0]};  // the removed one never goes in
    request.withPictures = false;
    const EpubExportResult result = ExportEpub(request);
    EXPECT_EQ(result.included, 2);
    EXPECT_EQ(result.leftOut, 0);

    const std::vector<Entry> entries = ReadEpub(request.target);
    const std::vector<std::string> documents = SpineDocuments(entries);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_NE(documents[0].find("<h2>A&amp;B</h2>"), std::string::npos);
    EXPECT_NE(documents[1].find("<h2>第一章 风起</h2>"), std::string::npos);
    // With pictures off, no image entries are written and no document holds an <img>.
    EXPECT_TRUE(EntryNames(entries, "OEBPS/images/").empty());
    for (const std::string& document : documents)
        EXPECT_EQ(document.find("<img"), std::string::npos);
}

TEST_F(EpubExportTest, PackageNamesTheBookWithAStableIdentifier)
{
    // The same book is exported twice, once with an author and once without, to show the
    // identifier does not depend on the author.
    EpubExportRequest first = Request("first.epub");
    first.author = Utf8ToGb("佚名");
    ExportEpub(first);
    EpubExportRequest again = Request("again.epub");
    ExportEpub(again);
    const std::string opf = EntryText(ReadEpub(first.target), "OEBPS/content.opf");
    const std::string opfAgain = EntryText(ReadEpub(again.target), "OEBPS/content.opf");

    // Returns the text between an element's opening tag and its closing tag, or "(none)" when the
    // element is absent.
    auto element = [](const std::string& xml, const std::string& name) {
        const size_t open = xml.find("<" + name);
        if (open == std::string::npos)
            return std::string("(none)");
        const size_t start = xml.find('>', open) + 1;
        return xml.substr(start, xml.find("</" + name, start) - start);
    };
    const std::string identifier = element(opf, "dc:identifier");
    EXPECT_EQ(identifier.rfind("urn:uuid:", 0), 0u);
    // 9 characters for "urn:uuid:" plus 36 for a UUID in its text form.
    EXPECT_EQ(identifier.size(), 9u + 36u);
    EXPECT_EQ(identifier, element(opfAgain, "dc:identifier"));
    // Changing either the book id or the address changes the identifier.
    EXPECT_NE(identifier, EpubBookIdentifier("8", book.address));
    EXPECT_NE(identifier, EpubBookIdentifier("7", book.address + "x"));
    EXPECT_EQ(element(opf, "dc:title"), "风起云涌");
    EXPECT_EQ(element(opf, "dc:language"), "zh-CN");
    EXPECT_EQ(element(opf, "dc:creator"), "佚名");
    EXPECT_EQ(element(opfAgain, "dc:creator"), "(none)");
    EXPECT_EQ(element(opf, "dc:source"), book.address);
    // 365 days of 86400 seconds after the epoch is 1971-01-01 at midnight UTC.
    EXPECT_EQ(EpubTimestamp(86400 * 365), "1971-01-01T00:00:00Z");
    // The NCX carries the same identifier as the package.
    EXPECT_NE(EntryText(ReadEpub(first.target), "OEBPS/toc.ncx").find(identifier), std::string::npos);
}

TEST_F(EpubExportTest, FailedWriteLeavesTheEarlierBookAndNoTemporaryFile)
{
    // The "out" folder does not exist yet; the first export has to create it.
    const fs::path target = fs::path(dir.Path()) / "out" / "book.epub";
    EpubExportRequest request = Request("unused");
    request.target = target;
    ASSERT_TRUE(ExportEpub(request).written);
    const std::string earlier = ReadFileBytes(target.string());
    // Lists the folder's names, so the test can see that no temporary file was left behind.
    auto folderEntries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(target.parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    };

    // Tests run as root, where a read-only folder stops no write: a file size limit fails the
    // writes as a full disk would.
    rlimit saved{};
    // The limit is saved first so that both the limit and the signal handler can be restored
    // afterwards.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
    // test process.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1024 bytes is enough to start the file but too little for a whole book, so the write fails
    // partway through.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        ExportEpub(request);
    } catch (const std::runtime_error& e) {
        // The message arrives GB-encoded and is turned into UTF-8 to compare against the expected
        // text.
        error = GbToUtf8(e.what());
    }
    // Restored before any check, so later writes in this process are not limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    EXPECT_NE(error.find("无法写入电子书文件"), std::string::npos) << error;
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    // The book written earlier is byte for byte as it was, and no other file stays in the folder.
    EXPECT_EQ(ReadFileBytes(target.string()), earlier);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"book.epub"});

    // A folder where the book should go: the rename fails, the folder stays as it was.
    request.target = target.parent_path() / "folder.epub";
    // A folder that is not empty stands where the book should go.
    fs::create_directories(request.target / "inside");
    EXPECT_THROW(ExportEpub(request), std::runtime_error);
    EXPECT_TRUE(fs::exists(request.target / "inside"));
    // Two names: book.epub and the folder.epub folder, with nothing left by the failed export.
    EXPECT_EQ(folderEntries().size(), 2u);

    // A file where the book's folder should be.
    WriteFileBytes(dir.Path() + "plain", "x");
    request.target = fs::path(dir.Path()) / "plain" / "book.epub";
    // Creating the book's folder fails because "plain" is a file; the file keeps its content.
    EXPECT_THROW(ExportEpub(request), std::runtime_error);
    EXPECT_EQ(ReadFileBytes(dir.Path() + "plain"), "x");
}

TEST_F(EpubExportTest, NoFileWhenNoChapterHasText)
{
    EpubExportRequest request = Request("empty.epub");
    // 100003 has no page and 100004 no content, so both are left out; the -1 row counts for
    // nothing, so nothing is included.
    request.chapters = {chapters[2], chapters[3], chapters[4]};
    const EpubExportResult result = ExportEpub(request);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.included, 0);
    EXPECT_EQ(result.leftOut, 2);
    EXPECT_FALSE(fs::exists(request.target));
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".empty.epub"), std::string::npos);
}

TEST(EpubExportPath, ProposedFileIsNamedAfterTheBook)
{
    TempAppDir dir;
    // Each character a file name cannot hold becomes "-"; an empty name or ".." becomes "未命名".
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"风起云涌", "风起云涌.epub"}, {"a/b\\c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j.epub"},
        {"億俓", "億俓.epub"},  // characters whose second byte reads as '|' and '\\'
        {"", "未命名.epub"},           {"..", "未命名.epub"},
    };
    // The proposed book goes to Book/Epub under the application folder, named after the book.
    for (const auto& c : cases)
        EXPECT_EQ(ProposedEpubPath(Utf8ToGb(c.name)), fs::path(dir.Path()) / "Book" / "Epub" / c.file)
            << c.name;
}
