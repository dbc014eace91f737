// The TXT export window: its controls and what it remembers, choosing templates, the export with
// progress and report, an empty selection, a failed export, and a long book.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "../TxtTestSupport.h"
#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Statements.h"
#include "support/ScriptedPrompts.h"
#include "tools/common/StoredChapters.h"
#include "tools/txt/TForm5.h"

using namespace txttest;
namespace fs = std::filesystem;

namespace {

QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The main window as the tools see it, recording its status panels.
class RecordingHost : public ToolHost {
public:
    explicit RecordingHost(DbConnection& connection) : connection_(connection) {}
    DbConnection& Database() override { return connection_; }
    Prompts& UserPrompts() override { return prompts; }
    // Each status update is kept as panel:text in UTF-8, so the order of panel 0 messages and
    // panel 1 counts can be compared.
    void ShowStatus(int panel, const std::string& text) override
    {
        status.push_back(std::to_string(panel) + ":" + GbToUtf8(text));
    }
    // Returns whatever the test put in selected; an empty vector means nothing is selected.
    std::vector<ChapterRow> SelectedChapters() override { return selected; }

    ScriptedPrompts prompts;
    std::vector<std::string> status;
    std::vector<ChapterRow> selected;

private:
    DbConnection& connection_;
};

class TForm5Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh database file with the schema, in the temporary AppDir.
        const std::string path = AppDir() + kDatabaseFileName;
        ASSERT_TRUE(CreateDatabaseFile(path, kDatabasePassword));
        ASSERT_TRUE(connection.Open(path, kDatabasePassword));
        DbQuery query(connection);
        for (const SqlStatement& statement : Sql::SchemaStatements())
            ASSERT_TRUE(ExecSql(query, statement));
        book.id = "1";
        book.name = G("风起云涌");
        // Two chapters stored, one not fetched, one stored.
        const char* titles[] = {"第一章 风起", "第二章 云涌", "第三章", "第四章"};
        // Chapters 100001 to 100004. The third, where i is 2, gets no stored page and is not
        // marked stored.
        for (int i = 0; i < 4; ++i) {
            const std::string number = std::to_string(100001 + i);
            const std::string source = "http://127.0.0.1/book/" + number + ".html";
            ASSERT_TRUE(ExecSql(query, Sql::InsertChapter("1", book.name, G(titles[i]), number, source)));
            if (i != 2) {
                StoreChapterPage("1", number, titles[i],
                                 "&nbsp;&nbsp;&nbsp;&nbsp;" + std::string(titles[i]) +
                                     "<br><br>&nbsp;&nbsp;&nbsp;&nbsp;完");
                ASSERT_TRUE(ExecSql(query, Sql::MarkChapterStored("1", source, "2024/01/01")));
            }
        }
        // The window is filled for the book and shown, so its visibility and enabled states can be
        // checked.
        window.Open(book);
        window.show();
    }

    // Exports go to Book/Txt/<book name> below the temporary folder.
    fs::path Folder() const { return fs::path(dir.Path()) / "Book" / "Txt" / "风起云涌"; }
    std::string Output(const std::string& name) const { return ReadFileBytes((Folder() / name).string()); }

    QStringList Templates() const
    {
        QStringList names;
        for (int i = 0; i < window.ComboBox1->count(); ++i)
            names << window.ComboBox1->itemText(i);
        return names;
    }

    // True only when every one of these input controls is enabled.
    bool ControlsEnabled() const
    {
        for (QWidget* w : std::initializer_list<QWidget*>{window.GroupBox1, window.GroupBox2,
                                                          window.CheckBox1, window.CheckBox2,
                                                          window.ComboBox1, window.Button1, window.Button2})
            if (!w->isEnabled())
                return false;
        return true;
    }

    // Members are built in this order: the temporary AppDir, the connection, the host that refers
    // to it, and the window last. The window is therefore destroyed first.
    TempAppDir dir;
    DbConnection connection;
    RecordingHost host{connection};
    TMType book;
    TForm5 window{host};
};

}  // namespace

TEST_F(TForm5Test, OpensForTheBookWithEveryControlNamedAndThePlainFormatChosen)
{
    EXPECT_EQ(window.windowTitle(), Q("TXT文档制作[风起云涌]"));
    EXPECT_TRUE(window.isModal());
    EXPECT_EQ(window.GroupBox1->title(), Q("章节选择"));
    EXPECT_EQ(window.RadioButton1->text(), Q("所有章节"));
    EXPECT_EQ(window.RadioButton2->text(), Q("选中章节"));
    EXPECT_EQ(window.GroupBox2->title(), Q("转换模式"));
    EXPECT_EQ(window.RadioButton3->text(), Q("转换各章节为独立文件"));
    EXPECT_EQ(window.RadioButton4->text(), Q("转换各章节为单一文件"));
    EXPECT_EQ(window.CheckBox1->text(), Q("自动序号"));
    EXPECT_EQ(window.CheckBox2->text(), Q("处理换行"));
    EXPECT_EQ(window.Button1->text(), Q("确定"));
    EXPECT_EQ(window.Button2->text(), Q("取消"));
    EXPECT_TRUE(window.RadioButton2->isChecked());
    EXPECT_TRUE(window.RadioButton3->isChecked());
    EXPECT_TRUE(window.CheckBox1->isChecked());
    EXPECT_TRUE(window.CheckBox2->isChecked());
    // The built-in plain format, then the three shipped templates.
    EXPECT_EQ(Templates(), (QStringList{Q("普通格式"), Q("电子书阅读器"), Q("章节分隔线"), Q("精简排版")}));
    EXPECT_EQ(window.ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(window.Edit1->isReadOnly());
    EXPECT_EQ(window.Edit1->text(), Q(".txt"));
    EXPECT_TRUE(window.Memo1->isReadOnly());
    // The preview shows a marker for each placeholder, one per line.
    EXPECT_EQ(window.Memo1->toPlainText(), Q("<------文章标题------>\n<------文章正文------>"));

    QStringList buddies;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        ASSERT_NE(label->buddy(), nullptr) << label->text().toStdString();
        EXPECT_EQ(label->buddy()->accessibleName(), label->text());
        buddies << label->text();
    }
    EXPECT_EQ(buddies, (QStringList{Q("排版格式"), Q("扩展名"), Q("排版预览")}));

    // Opening again starts afresh, except for the chapter choice and the output mode.
    window.RadioButton1->setChecked(true);
    window.RadioButton4->setChecked(true);
    window.ComboBox1->setCurrentIndex(1);
    window.CheckBox2->setChecked(false);
    window.Open(book);
    EXPECT_TRUE(window.RadioButton1->isChecked());
    EXPECT_TRUE(window.RadioButton4->isChecked());
    EXPECT_EQ(window.ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(window.CheckBox1->isChecked());
    EXPECT_TRUE(window.CheckBox2->isChecked());
    EXPECT_EQ(window.Memo1->toPlainText(), Q("<------文章标题------>\n<------文章正文------>"));
}

TEST_F(TForm5Test, ChoosingATemplateShowsItAndSetsItsOptions)
{
    WriteFileBytes(dir.File("Model/txtmodel/古典.txt"),
                   G("[False,True,.htm]\r\n　　[[title]]\r\n[[body]]\r\n"));
    WriteFileBytes(dir.File("Model/txtmodel/坏.txt"), G("[1,也许,.md]\r\n坏[[body]]\r\n"));
    WriteFileBytes(dir.File("Model/txtmodel/武侠.TXT"), "[0,0,.md]\r\n");
    // The templates were written after SetUp's Open, so Open is called again to read the list
    // anew.
    window.Open(book);
    EXPECT_EQ(Templates(), (QStringList{Q("普通格式"), Q("古典"), Q("坏"), Q("武侠.TXT"), Q("电子书阅读器"),
                                        Q("章节分隔线"), Q("精简排版")}));

    window.ComboBox1->setCurrentIndex(1);
    // 古典's options turn numbering off, keep line breaks on and set .htm.
    EXPECT_FALSE(window.CheckBox1->isChecked());
    EXPECT_TRUE(window.CheckBox2->isChecked());
    EXPECT_EQ(window.Edit1->text(), Q(".htm"));
    EXPECT_EQ(window.Memo1->toPlainText(), Q("　　<------文章标题------>\n<------文章正文------>\n"));

    // A bad option: the text is taken, the options from the bad one on are not, and it is said.
    window.ComboBox1->setCurrentIndex(2);
    // From 坏's option line, 1 is applied and turns numbering back on. 也许 then stops the options,
    // so line breaks and the extension keep 古典's values.
    EXPECT_EQ(window.Memo1->toPlainText(), Q("坏<------文章正文------>\n"));
    EXPECT_TRUE(window.CheckBox1->isChecked());
    EXPECT_TRUE(window.CheckBox2->isChecked());
    EXPECT_EQ(window.Edit1->text(), Q(".htm"));
    const std::vector<std::string> errors = host.prompts.Texts("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(GbToUtf8(errors[0]).find("\"也许\""), std::string::npos) << GbToUtf8(errors[0]);

    // 武侠.TXT cannot be found as 武侠.TXT.txt: back to the plain format, chosen in the list too.
    window.ComboBox1->setCurrentIndex(3);
    EXPECT_EQ(window.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(window.Edit1->text(), Q(".txt"));
    EXPECT_EQ(window.Memo1->toPlainText(), Q("<------文章标题------>\n<------文章正文------>"));
    // The fall-back adds no prompt; only the error from 坏 is there.
    EXPECT_EQ(host.prompts.Texts("error").size(), 1u);
}

TEST_F(TForm5Test, ExportsAllChaptersWithProgressThenReportsAndCloses)
{
    window.RadioButton1->setChecked(true);
    window.CheckBox1->setChecked(false);  // a check box the user changed counts
    window.Button1->click();

    // With numbering off, files are named by the chapter title alone. 第三章 has no stored page and
    // gives no file.
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"第一章 风起.txt", "第二章 云涌.txt", "第四章.txt"}));
    // The title line comes first, then the body. The four &nbsp; become four spaces, and with line
    // breaks handled the double <br> becomes one CR LF.
    EXPECT_EQ(Output("第四章.txt"), G("第四章\r\n    第四章\r\n    完\r\n"));
    // Each chapter sends its title to panel 0 and its place to panel 1, the unstored third
    // included, counting from 1/4 to 4/4. The final message follows.
    EXPECT_EQ(host.status,
              (std::vector<std::string>{"0:正在处理 第一章 风起", "1:1/4", "0:正在处理 第二章 云涌", "1:2/4",
                                        "0:正在处理 第三章", "1:3/4", "0:正在处理 第四章", "1:4/4",
                                        "0:TXT文本制作完成"}));
    EXPECT_EQ(host.prompts.Texts("info"), std::vector<std::string>{G("TXT文本制作完成\r\n在文件夹Book/Txt")});
    EXPECT_EQ(host.prompts.Texts("error"), std::vector<std::string>{});
    // A finished export accepts and closes the window.
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ControlsEnabled());
}

TEST_F(TForm5Test, SelectedChaptersIntoOneFileWithATemplatesOptions)
{
    // Nothing selected: said so, nothing written, the window stays.
    window.Button1->click();
    ASSERT_EQ(host.prompts.shown.size(), 1u);
    EXPECT_NE(GbToUtf8(host.prompts.shown[0].text).find("没有选中的章节"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "Book" / "Txt"));
    EXPECT_TRUE(window.isVisible());

    // The book's four chapters with the first and last swapped: 第四章, 第二章, 第三章, 第一章.
    host.selected = BookChapters(connection, "1");
    std::swap(host.selected[0], host.selected[3]);
    window.RadioButton4->setChecked(true);
    window.ComboBox1->setCurrentIndex(window.ComboBox1->findText(Q("章节分隔线")));
    // Choosing 章节分隔线 turns line-break handling off.
    EXPECT_FALSE(window.CheckBox2->isChecked());
    window.Button1->click();
    const std::string separator = "==============================\r\n";
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"风起云涌.txt"});
    // One file named after the book holds the chapters in selection order, with 第三章 skipped. Each
    // title sits between separator lines. Without line-break handling each <br> is its own CR LF,
    // so the double break stays as a blank line.
    EXPECT_EQ(Output("风起云涌.txt"),
              G(separator + "第四章\r\n" + separator + "\r\n    第四章\r\n\r\n    完\r\n\r\n" + separator +
                "第二章 云涌\r\n" + separator + "\r\n    第二章 云涌\r\n\r\n    完\r\n\r\n" + separator +
                "第一章 风起\r\n" + separator + "\r\n    第一章 风起\r\n\r\n    完\r\n\r\n"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TForm5Test, AFailedExportSaysWhyAndLeavesTheWindowUsable)
{
    // A plain file at the book folder's path makes creating that folder fail.
    WriteFileBytes(Folder().string(), "x");
    window.RadioButton1->setChecked(true);
    window.Button1->click();
    const std::vector<std::string> errors = host.prompts.Texts("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(GbToUtf8(errors[0]).find("无法建立文件夹"), std::string::npos) << GbToUtf8(errors[0]);
    EXPECT_EQ(host.prompts.Texts("info"), std::vector<std::string>{});
    // The last status reports the failure, and the window stays open and usable.
    EXPECT_EQ(host.status.back(), "0:TXT文本制作失败");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(ControlsEnabled());

    // A book name that cannot be a folder's: said before anything is written.
    fs::remove(Folder());
    // A slash in the name cannot be part of a single folder name.
    book.name = G("上/下");
    window.Open(book);
    window.Button1->click();
    ASSERT_EQ(host.prompts.Texts("error").size(), 2u);
    EXPECT_NE(GbToUtf8(host.prompts.Texts("error")[1]).find("不能用作文件夹名"), std::string::npos);
    // Book/Txt holds nothing after the second attempt.
    EXPECT_EQ(FolderNames(fs::path(dir.Path()) / "Book" / "Txt"), std::vector<std::string>{});
    EXPECT_TRUE(ControlsEnabled());
}

TEST_F(TForm5Test, ALongBookExportsWithTheWindowResponsive)
{
    const int total = 2000;
    for (int i = 0; i < total; ++i) {
        const std::string number = std::to_string(200001 + i);
        host.selected.push_back(Chapter("1", number, "第" + std::to_string(i + 1) + "章"));
        // Each page has a 40-byte first line and a 2000-byte second line.
        StoreChapterPage("1", number, "", std::string(40, 'x') + "<br>" + std::string(2000, 'y'));
    }
    int ticks = 0;
    bool busyMeanwhile = true;
    QTimer timer;
    // A zero-interval timer fires on passes of the event loop, so its ticks count how often the
    // export let events through.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // Stays true only if the export button and the template list were disabled at every tick.
        busyMeanwhile = busyMeanwhile && !window.Button1->isEnabled() && !window.ComboBox1->isEnabled();
        window.reject();  // Esc does nothing while the files are written
    });
    timer.start(0);
    window.Button1->click();
    timer.stop();

    EXPECT_EQ(FolderNames(Folder()).size(), size_t(total));
    // Numbering is on by default, so the name starts with the chapter's place padded to six
    // digits, here 002000.
    EXPECT_EQ(Output("002000第2000章.txt"),
              G("第2000章\r\n") + std::string(40, 'x') + "\r\n" + std::string(2000, 'y') + "\r\n");
    // More than 100 ticks shows that events were handled many times while the export ran.
    EXPECT_GT(ticks, 100);
    EXPECT_TRUE(busyMeanwhile);
    // The last entry is the final message, so the one before it is the last count.
    EXPECT_EQ(host.status[host.status.size() - 2], "1:2000/2000");
    // reject() at every tick did not close the window: the export finished and accepted it.
    EXPECT_EQ(window.result(), QDialog::Accepted);
}
