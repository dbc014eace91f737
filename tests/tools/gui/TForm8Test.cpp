// The EPUB export window: its controls, the export with progress and report, the question
// before replacing a file, an empty selection, the save dialog, a failed export, and the main
// window's drop-down item that opens it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "../EpubTestSupport.h"
#include "app/LibraryTree.h"
#include "app/TForm1.h"
#include "app/TaloranApp.h"
#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Statements.h"
#include "support/ScriptedPrompts.h"
#include "toolkit/FilePaths.h"
#include "tools/common/StoredChapters.h"
#include "tools/epub/EpubExport.h"
#include "tools/epub/TForm8.h"

using namespace epubtest;
namespace fs = std::filesystem;

namespace {

QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The main window as the tools see it, recording its status panels.
class RecordingHost : public ToolHost {
public:
    // The connection is held by reference, so it must outlive the host; the fixture declares it
    // first.
    explicit RecordingHost(DbConnection& connection) : connection_(connection) {}
    DbConnection& Database() override { return connection_; }
    Prompts& UserPrompts() override { return prompts; }
    void ShowStatus(int panel, const std::string& text) override
    {
        // Each status call is kept as panel:text in UTF-8, so expectations read as plain literals
        // such as "1:2/4".
        status.push_back(std::to_string(panel) + ":" + GbToUtf8(text));
    }
    std::vector<ChapterRow> SelectedChapters() override { return selected; }

    ScriptedPrompts prompts;
    std::vector<std::string> status;
    std::vector<ChapterRow> selected;

private:
    DbConnection& connection_;
};

// A new library file in AppDir, open on `connection`.
void CreateLibrary(DbConnection& connection)
{
    // The file goes into AppDir(). The caller's connection keeps it open, and the schema is
    // applied before any row is added.
    const std::string path = AppDir() + kDatabaseFileName;
    ASSERT_TRUE(CreateDatabaseFile(path, kDatabasePassword));
    ASSERT_TRUE(connection.Open(path, kDatabasePassword));
    DbQuery query(connection);
    for (const SqlStatement& statement : Sql::SchemaStatements())
        ASSERT_TRUE(ExecSql(query, statement));
}

class TForm8Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateLibrary(connection);
        DbQuery query(connection);
        // Id "1" and this name match the rows inserted below.
        book.id = "1";
        book.name = Utf8ToGb("风起云涌");
        book.address = "http://127.0.0.1/book/index.html";
        // Three chapters stored, one not fetched, one removed.
        const char* titles[] = {"第一章 风起", "<b>第二章</b>", "第三章", "第四章", "已删除"};
        // Numbers run from 100001 to 100005. Each source address is built from its number and is
        // later used to mark that chapter stored.
        for (int i = 0; i < 5; ++i) {
            const std::string number = std::to_string(100001 + i);
            const std::string source = "http://127.0.0.1/book/" + number + ".html";
            ASSERT_TRUE(
                ExecSql(query, Sql::InsertChapter("1", book.name, Utf8ToGb(titles[i]), number, source)));
            // Index 3, 第四章, gets neither a page nor the stored mark. Every other chapter gets
            // both, including the one removed afterwards.
            if (i != 3) {
                StoreChapterPage("1", number, titles[i], std::string("正文") + titles[i] + "<br>");
                ASSERT_TRUE(ExecSql(query, Sql::MarkChapterStored("1", source, "2024/01/01")));
            }
        }
        // 100005 is the fifth chapter, 已删除. Removing it leaves four chapters for the export to
        // count.
        ASSERT_TRUE(ExecSql(query, Sql::RemoveChapters("1", {"100005"})));
        window.Open(book);
        window.show();
    }

    std::vector<std::string> SpineTitles(const fs::path& file)
    {
        // Reads the titles back from the navigation document in its order. Each "<li><a" starts an
        // entry, and the search for '>' begins past "<li>" so it finds the end of the anchor tag.
        // The title runs up to the next "</a>": <li><a href="c.xhtml">第三章</a> yields 第三章.
        const std::vector<Entry> entries = ReadEpub(file);
        std::vector<std::string> titles;
        const std::string nav = EntryText(entries, "OEBPS/nav.xhtml");
        for (size_t at = nav.find("<li><a"); at != std::string::npos; at = nav.find("<li><a", at + 1)) {
            const size_t start = nav.find('>', at + 4) + 1;
            titles.push_back(nav.substr(start, nav.find("</a>", start) - start));
        }
        return titles;
    }

    // Members are built in this order and destroyed in reverse: connection before the host that
    // refers to it, and window last because it was built with host.
    TempAppDir dir;
    DbConnection connection;
    RecordingHost host{connection};
    TMType book;
    TForm8 window{host};
};

}  // namespace

TEST_F(TForm8Test, OpensForTheBookWithItsFileProposedAndEveryControlNamed)
{
    EXPECT_EQ(window.windowTitle(), Q("EPUB电子书制作[风起云涌]"));
    EXPECT_EQ(window.GroupBox1->title(), Q("章节选择"));
    EXPECT_EQ(window.RadioButton1->text(), Q("所有章节"));
    EXPECT_EQ(window.RadioButton2->text(), Q("选中章节"));
    EXPECT_TRUE(window.RadioButton2->isChecked());
    EXPECT_EQ(window.CheckBox1->text(), Q("包含图片"));
    EXPECT_TRUE(window.CheckBox1->isChecked());
    EXPECT_EQ(window.Button3->text(), Q("浏览..."));
    EXPECT_EQ(window.Button1->text(), Q("确定"));
    EXPECT_EQ(window.Button2->text(), Q("取消"));
    // The proposed file sits under Book/Epub in the app directory and is named after the book.
    EXPECT_EQ(window.OutputPath(), fs::path(dir.Path()) / "Book" / "Epub" / "风起云涌.epub");

    QStringList buddies;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        ASSERT_NE(label->buddy(), nullptr) << label->text().toStdString();
        EXPECT_EQ(label->buddy()->accessibleName(), label->text());
        buddies << label->text();
    }
    // There are exactly two labels, and each one's buddy carries the label's text as its
    // accessible name.
    EXPECT_EQ(buddies, (QStringList{Q("作者"), Q("输出文件")}));

    // Opening again, for another book, starts afresh except for the chapter choice.
    window.RadioButton1->setChecked(true);
    window.CheckBox1->setChecked(false);
    window.Edit1->setText(Q("佚名"));
    TMType other = book;
    other.id = "2";
    other.name = Utf8ToGb("另一本/书");
    // Reopening keeps the chapter choice but resets the picture box and the author. The slash in
    // the book name becomes a dash in the file name.
    window.Open(other);
    EXPECT_TRUE(window.RadioButton1->isChecked());
    EXPECT_TRUE(window.CheckBox1->isChecked());
    EXPECT_TRUE(window.Edit1->text().isEmpty());
    EXPECT_EQ(window.OutputPath().filename(), "另一本-书.epub");
}

TEST_F(TForm8Test, ExportsAllChaptersWithProgressAndSaysWhatWasLeftOut)
{
    window.RadioButton1->setChecked(true);
    window.Edit1->setText(Q("佚名"));
    window.Button1->click();

    const fs::path file = window.OutputPath();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(host.prompts.Texts("question"), std::vector<std::string>{});
    EXPECT_EQ(host.prompts.Texts("error"), std::vector<std::string>{});
    EXPECT_EQ(host.prompts.Texts("info"),
              std::vector<std::string>{Utf8ToGb("EPUB电子书制作完成\r\n") + PathToText(file) +
                                       Utf8ToGb("\r\n有1个章节没有保存的正文,未收入。")});
    // The count runs to four because the removed chapter is not counted. The unfetched fourth
    // chapter is counted but left out, hence the closing note about one chapter without stored
    // text.
    EXPECT_EQ(host.status,
              (std::vector<std::string>{"0:正在处理 第一章 风起", "1:1/4", "0:正在处理 <b>第二章</b>",
                                        "1:2/4", "0:正在处理 第三章", "1:3/4", "0:正在处理 第四章", "1:4/4",
                                        "0:EPUB电子书制作完成"}));
    // The title written in markup appears escaped in the navigation, not taken as markup.
    EXPECT_EQ(SpineTitles(file),
              (std::vector<std::string>{"第一章 风起", "&lt;b&gt;第二章&lt;/b&gt;", "第三章"}));
    EXPECT_NE(EntryText(ReadEpub(file), "OEBPS/content.opf").find("<dc:creator>佚名</dc:creator>"),
              std::string::npos);
    // A successful export accepts and hides the dialog.
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TForm8Test, SelectedChaptersGoInTheGridsOrder)
{
    host.selected = BookChapters(connection, "1");
    // Reversing the book's rows shows that the output follows the selection's order, not the
    // book's.
    std::reverse(host.selected.begin(), host.selected.end());
    window.Button1->click();
    EXPECT_EQ(SpineTitles(window.OutputPath()),
              (std::vector<std::string>{"第三章", "&lt;b&gt;第二章&lt;/b&gt;", "第一章 风起"}));
}

TEST_F(TForm8Test, ReplacesAFileOnlyAfterAskingAndWritesNothingWithoutChapters)
{
    const fs::path file = window.OutputPath();
    WriteFileBytes(file.string(), "earlier");
    window.RadioButton1->setChecked(true);
    window.Button1->click();  // the scripted answer is "no"
    EXPECT_EQ(host.prompts.Texts("question"), std::vector<std::string>{Utf8ToGb("文件已存在,确认覆盖?")});
    // The declined question leaves the old bytes in place and the window open and usable.
    EXPECT_EQ(ReadFileBytes(file.string()), "earlier");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Button1->isEnabled());

    host.prompts.yesNoAnswers.push_back(true);
    window.Button1->click();
    // EPUB's container format puts mimetype as the first entry, so this checks that a complete
    // book replaced the old file.
    EXPECT_EQ(ReadEpub(file).front().name, "mimetype");

    // "选中章节" with nothing selected: a clear message, no file, no question.
    host.prompts.shown.clear();
    window.Open(book);
    window.show();
    window.RadioButton2->setChecked(true);
    // Removing the file rules out the replacement question, so the single prompt must be the
    // empty-selection message.
    fs::remove(file);
    window.Button1->click();
    ASSERT_EQ(host.prompts.shown.size(), 1u);
    EXPECT_EQ(host.prompts.shown[0].kind, "info");
    EXPECT_NE(GbToUtf8(host.prompts.shown[0].text).find("没有选中的章节"), std::string::npos);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(TForm8Test, BrowseTakesTheChosenFileAndAFailedExportKeepsTheWindowUsable)
{
    // The scripted file answer has no extension; the window adds .epub.
    host.prompts.fileAnswers.push_back(fs::path(dir.Path()) / "我的书");
    window.Button3->click();
    ASSERT_EQ(host.prompts.proposedFiles.size(), 1u);
    EXPECT_EQ(host.prompts.proposedFiles[0], ProposedEpubPath(book.name));
    EXPECT_EQ(window.OutputPath(), fs::path(dir.Path()) / "我的书.epub");
    // fileAnswers is now empty, which the prompts treat as a cancel.
    window.Button3->click();  // cancelled: the file stays
    EXPECT_EQ(window.OutputPath(), fs::path(dir.Path()) / "我的书.epub");

    // plain is an ordinary file, so no folder can be made for plain/book.epub and the export
    // fails. The test then checks the error prompt, the failure status and the enabled controls.
    WriteFileBytes(dir.Path() + "plain", "x");
    window.Edit2->setText(QString::fromStdString(dir.Path() + "plain/book.epub"));
    window.RadioButton1->setChecked(true);
    window.Button1->click();
    const std::vector<std::string> errors = host.prompts.Texts("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(GbToUtf8(errors[0]).find("无法建立文件夹"), std::string::npos) << GbToUtf8(errors[0]);
    EXPECT_EQ(host.status.back(), "0:EPUB电子书制作失败");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Button1->isEnabled());
    EXPECT_TRUE(window.Edit2->isEnabled());
}

TEST(TForm8InMainWindow, EpubItemFollowsTxtAndOpensTheWindowForTheCurrentBook)
{
    TempAppDir dir;
    {
        DbConnection connection;
        CreateLibrary(connection);
        DbQuery query(connection);
        ASSERT_TRUE(
            ExecSql(query, Sql::InsertBook(Utf8ToGb("甲书"), "http://127.0.0.1/a/", "1", "9", "1", 0)));
    }
    ScriptedPrompts prompts;
    TaloranApp app(prompts);
    TForm1* form = app.Form1();
    // The drop-down holds two items, the text format first and EPUB second, and the export
    // window's parent is the main form.
    const QList<QAction*> items = form->ToolButton4->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], form->XT1);
    EXPECT_EQ(items[1], form->EPUB1);
    EXPECT_EQ(form->EPUB1->text(), Q("EPUB格式"));
    ASSERT_NE(app.Form8(), nullptr);
    EXPECT_EQ(app.Form8()->parent(), form);

    form->EPUB1->trigger();  // no current book: nothing opens
    EXPECT_FALSE(app.Form8()->isVisible());

    QTreeWidgetItem* bookNode = nullptr;
    // Walks every category and keeps the last child found. With one book inserted, that child is
    // the book's node.
    for (QTreeWidgetItem* category : form->CategoryNodes)
        for (int i = 0; category && i < category->childCount(); ++i)
            bookNode = category->child(i);
    ASSERT_NE(bookNode, nullptr);
    form->CurrentBookNode = static_cast<BookNode*>(bookNode);
    QString caption;
    bool modal = false;
    // The window runs modally inside trigger(), so this zero-delay timer fires within its event
    // loop. It records the caption and the modality, then clicks Button2 so that trigger returns.
    QTimer::singleShot(0, [&] {
        caption = app.Form8()->windowTitle();
        modal = QApplication::activeModalWidget() == app.Form8();
        app.Form8()->Button2->click();
    });
    form->EPUB1->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(caption, Q("EPUB电子书制作[甲书]"));
    EXPECT_TRUE(prompts.Texts("error").empty());
}
