// The rule editor driven like a user: the list and its new-item row, the fields, the buttons,
// Ctrl+Delete, the rule file buttons.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <memory>

#include "db/LibraryFixture.h"
#include "db/Schema.h"
#include "rules/RuleExchange.h"
#include "rules/RuleFileFixtures.h"
#include "rules/TForm3.h"
#include "rules/UiRuleGrid.h"
#include "rules/UiRuleListModel.h"
#include "support/ScriptedPrompts.h"

namespace fs = std::filesystem;

namespace {

// Converts the file's UTF-8 literals, which are most of the Chinese captions and texts compared
// against widgets, into QString.
QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Typing, one key per character (QTest::keyClicks knows only ASCII).
void Type(QWidget* widget, const QString& text)
{
    // Each character is sent as a press and release with Key_unknown and the character as its
    // text, so the widget inserts it through its normal key handling.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace

// Each test inserts rules straight into the table through the fixture's query, then opens TForm3.
// The ScriptedPrompts object records every message shown instead of opening a dialog. It answers
// yes/no questions and file choices from the yesNoAnswers and fileAnswers lists the test fills
// beforehand.
class RuleEditorTest : public LibraryTest {
protected:
    // name, yuming, mlstart, mlend, nrstart, nrend, delword, dellink as 8-bit text.
    void AddRule(const std::vector<std::string>& texts)
    {
        // Fewer than eight texts leave the later columns out, and Dump shows each as ~. For
        // example, {甲, a.example, a1} dumps as [1][甲][a.example][a1]~~~~~. A rule saved through
        // the editor writes empty strings, which show as [].
        std::vector<SqlValue> values(texts.begin(), texts.end());
        ASSERT_TRUE(ExecSql(query, Sql::InsertRuleColumns(values)));
    }

    TForm3* OpenEditor()
    {
        // A new form replaces any earlier one. Waiting for the window to be active ensures that
        // keyboard focus, typed keys and clicks reach it.
        form = std::make_unique<TForm3>(connection, query, prompts);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form.get();
    }

    // Row 0 of this list is the new-item row, and the stored rules follow from row 1, as the tests
    // below rely on.
    RuleGrid* List() const { return form->cxGrid1; }
    QString ListText(int listRow) const { return List()->model()->index(listRow, 0).data().toString(); }
    void ClickRow(int listRow)
    {
        // Clicks the centre of the cell, as a user would, so the grid's own selection handling
        // runs.
        const QRect cell = List()->visualRect(List()->model()->index(listRow, 0));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The eight fields as the window shows them.
    std::vector<QString> Fields() const
    {
        // The order is that of the table columns after cid: name, yuming, mlstart, mlend, nrstart,
        // nrend, delword, dellink.
        return {form->Edit1->text(),        form->Edit2->text(),       form->Edit3->text(),
                form->Edit4->text(),        form->Edit5->text(),       form->Edit6->text(),
                form->Memo1->toPlainText(), form->Memo2->toPlainText()};
    }
    // Dumps the whole table as one string: a header line, then one bracketed line per rule. Tests
    // compare the whole string, so any changed byte shows.
    std::string Stored() { return Dump(ReadRuleRowset(connection)); }
    std::vector<std::string> Infos() const { return prompts.Texts("info"); }

    ScriptedPrompts prompts;
    std::unique_ptr<TForm3> form;
};

TEST_F(RuleEditorTest, OpensOnALibraryOfAnEarlierVersionWithTheColumnAdded)
{
    // Rebuilds webinfo as an earlier library had it, with no dellink column.
    ASSERT_TRUE(ExecSql(query, {"DROP TABLE webinfo", {}}));
    ASSERT_TRUE(
        ExecSql(query, {"CREATE TABLE webinfo (cid INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                        "yuming TEXT, mlstart TEXT, mlend TEXT, nrstart TEXT, nrend TEXT, delword TEXT)",
                        {}}));
    ASSERT_TRUE(
        ExecSql(query, {"INSERT INTO webinfo (name, yuming, mlstart, delword) VALUES (?,?,?,?),(?,?,?,?)",
                        {G("起点"), std::string("www.qidian.com"), std::string("<ul>"), G("广告"), G("纵横"),
                         std::string("book.zongheng.com"), std::string("<dl>"), std::string("")}}));
    ASSERT_TRUE(RuleTableNeedsDellink(connection));

    OpenEditor();
    EXPECT_FALSE(RuleTableNeedsDellink(connection));
    // The missing column is added when the editor opens, without any prompt.
    EXPECT_TRUE(prompts.shown.empty());
    ASSERT_EQ(List()->model()->rowCount(), 3);
    EXPECT_EQ(ListText(0), Q("点击这里新增一项"));
    EXPECT_EQ(ListText(1), Q("起点"));
    EXPECT_EQ(ListText(2), Q("纵横"));
    // The first rule is shown, its link pattern empty.
    EXPECT_EQ(Fields(),
              (std::vector<QString>{Q("起点"), "www.qidian.com", "<ul>", "", "", "", Q("广告"), ""}));
    // The first stored rule is selected on opening (row 1, not the new-item row), so 取消 stays
    // hidden.
    EXPECT_EQ(List()->FocusedRow(), 1);
    EXPECT_FALSE(form->Button5->isVisible());
}

TEST_F(RuleEditorTest, TheWindowItsControlsAndTheirNames)
{
    OpenEditor();
    EXPECT_EQ(form->windowTitle(), Q("规则设置"));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    const QRect screen = form->screen()->availableGeometry();
    // The window must be centred on the screen's available area to within 4 pixels of Manhattan
    // distance.
    EXPECT_LE((form->geometry().center() - screen.center()).manhattanLength(), 4);

    EXPECT_EQ(List()->width(), 169);
    EXPECT_EQ(List()->model()->headerData(0, Qt::Horizontal).toString(), Q("规则名称"));
    EXPECT_EQ(List()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(List()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_FALSE(List()->accessibleName().isEmpty());

    EXPECT_EQ(form->GroupBox1->title(), Q("基本信息"));
    EXPECT_EQ(form->GroupBox2->title(), Q("正文标志"));
    const std::pair<QWidget*, const char*> labelled[] = {
        {form->Edit1, "规则名称"},      {form->Edit2, "规则地址"},      {form->Edit3, "目录开始标志:"},
        {form->Edit4, "目录结束标志:"}, {form->Edit5, "内容开始标志:"}, {form->Edit6, "内容结束标志:"},
        {form->Memo1, "需去除字符串:"}, {form->Memo2, "需去除的链接:"}};
    const QList<QLabel*> labels = form->findChildren<QLabel*>();
    // Every input needs both an accessible name and a QLabel buddy with the same caption.
    for (const auto& [input, caption] : labelled) {
        EXPECT_EQ(input->accessibleName(), Q(caption));
        const bool hasBuddy = std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->buddy() == input && label->text() == Q(caption);
        });
        EXPECT_TRUE(hasBuddy) << caption;
    }
    EXPECT_TRUE(form->GroupBox1->isAncestorOf(form->Edit2));
    EXPECT_TRUE(form->GroupBox2->isAncestorOf(form->Memo2));

    // Buttons from left to right; "取消" only while a new rule is entered.
    const std::vector<QPushButton*> buttons = {form->Button1, form->Button4, form->Button5, form->Button2,
                                               form->Button3};
    const char* captions[] = {"导出", "导入", "取消", "确定", "退出"};
    // Clicking the new-item row makes 取消 visible, so all five buttons can be checked in
    // left-to-right order.
    ClickRow(0);
    ASSERT_TRUE(form->Button5->isVisible());
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->text(), Q(captions[i]));
        if (i > 0) {
            EXPECT_LT(buttons[i - 1]->x(), buttons[i]->x()) << captions[i];
        }
    }
}

TEST_F(RuleEditorTest, ANewRuleFromAPastedPageAddress)
{
    AddRule({G("起点"), "www.qidian.com"});
    OpenEditor();

    ClickRow(0);
    EXPECT_TRUE(form->EnteringNewRule());
    EXPECT_TRUE(form->Button5->isVisible());
    // Choosing the new-item row clears all eight fields and moves focus to the name field.
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_EQ(Fields(), std::vector<QString>(8));

    Type(form->Edit1, Q("新站 \"甲\""));
    QTest::keyClick(form->Edit1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Edit2);
    QApplication::clipboard()->setText(QStringLiteral("  http://www.newsite.com/book/12/index.html\n"));
    QTest::keyClick(form->Edit2, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(form->Edit2, Qt::Key_Tab);
    EXPECT_EQ(form->Edit2->text(), "www.newsite.com");

    form->Edit3->setText(Q("<div class=\"list\">"));
    form->Edit4->setText("</div>");
    form->Edit5->setText("<div id='content'>");
    form->Edit6->setText("</div>");
    form->Memo1->setPlainText(Q("广告\n请收藏 & 推荐"));
    form->Memo2->setPlainText("ad\\.js");
    Click(form->Button2);

    EXPECT_EQ(Infos(), std::vector<std::string>{G("操作完成")});
    EXPECT_FALSE(form->EnteringNewRule());
    EXPECT_FALSE(form->Button5->isVisible());
    // The new rule gets cid 2 and keeps the quotes, the & and the newline exactly as entered. The
    // first rule's unset columns still show as ~.
    EXPECT_EQ(Stored(),
              "cid# name yuming mlstart mlend nrstart nrend delword dellink \n"
              "[1][起点][www.qidian.com]~~~~~~\n"
              "[2][新站 \"甲\"][www.newsite.com][<div class=\"list\">][</div>][<div id='content'>]"
              "[</div>][广告\n请收藏 & 推荐][ad\\.js]\n");
    EXPECT_EQ(ListText(2), Q("新站 \"甲\""));
    EXPECT_EQ(List()->FocusedRow(), 2);
    // The engine looks rules up in the table, so the next book of that site uses it.
    DbQuery engine(connection);
    // Looks the rule up by host, the same way book downloads find it.
    engine.Open(Sql::SelectRuleByHost("www.newsite.com"));
    EXPECT_EQ(engine.AsString("mlstart"), "<div class=\"list\">");
}

TEST_F(RuleEditorTest, AHostWithARuleIsRefusedOnAddButAcceptedOnEdit)
{
    AddRule({G("甲"), "a.example", "a1"});
    AddRule({G("乙"), "b.example", "b1"});
    OpenEditor();
    const std::string before = Stored();

    ClickRow(0);
    form->Edit1->setText(Q("又一个甲"));
    // The address is only set, never left by Tab. 确定 still reduces it to a.example despite the
    // upper-case A, finds rule 甲 and refuses.
    form->Edit2->setText("http://A.example/list/1.html");  // "确定" pressed without leaving the field
    Click(form->Button2);
    EXPECT_EQ(Infos(), std::vector<std::string>{G("已经有此地址的规则")});
    EXPECT_EQ(Stored(), before);
    // A refused add also ends new-rule entry, and the fields show 甲 again.
    EXPECT_FALSE(form->EnteringNewRule());
    EXPECT_FALSE(form->Button5->isVisible());
    EXPECT_EQ(Fields()[0], Q("甲"));

    ClickRow(2);
    // Giving an existing rule a host another rule already has is accepted. Only adding checks for
    // a duplicate host.
    form->Edit2->setText("a.example");
    Click(form->Button2);
    EXPECT_EQ(Infos().back(), G("操作完成"));
    // Saving 乙 through the editor writes its unset columns as empty strings ([]), while 甲 keeps
    // its ~.
    EXPECT_EQ(Stored(),
              "cid# name yuming mlstart mlend nrstart nrend delword dellink \n"
              "[1][甲][a.example][a1]~~~~~\n"
              "[2][乙][a.example][b1][][][][][]\n");
}

TEST_F(RuleEditorTest, OnlyConfirmWrites)
{
    AddRule({G("甲"), "a.example", "a1"});
    AddRule({G("乙"), "b.example", "b1"});
    OpenEditor();
    const std::string before = Stored();

    // Typed, then another rule chosen: the typing is gone.
    form->Edit3->setText("typed");
    ClickRow(2);
    EXPECT_EQ(Fields()[2], "b1");
    ClickRow(1);
    EXPECT_EQ(Fields()[2], "a1");

    // A new rule put away by "取消", by choosing a rule, by closing.
    ClickRow(0);
    form->Edit1->setText(Q("新"));
    Click(form->Button5);
    EXPECT_FALSE(form->EnteringNewRule());
    EXPECT_FALSE(form->Button5->isVisible());
    EXPECT_EQ(Fields()[0], Q("甲"));
    ClickRow(0);
    form->Edit1->setText(Q("新"));
    ClickRow(2);
    EXPECT_FALSE(form->Button5->isVisible());
    EXPECT_EQ(Fields()[0], Q("乙"));
    ClickRow(0);
    form->Edit1->setText(Q("新"));
    form->close();
    EXPECT_FALSE(form->EnteringNewRule());
    form->show();
    EXPECT_FALSE(form->Button5->isVisible());
    EXPECT_EQ(Fields()[0], Q("乙"));

    // Typed but not confirmed, then "退出": the window shows the stored rule when it opens again.
    form->Edit3->setText("typed");
    // 退出 only hides the window. Reopening it reloads the stored rule, so the unsaved typed text is
    // gone and nothing is written.
    Click(form->Button3);
    EXPECT_FALSE(form->isVisible());
    form->show();
    EXPECT_EQ(Fields()[2], "b1");
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(prompts.shown.empty());

    form->Edit3->setText("b2");
    Click(form->Button2);
    EXPECT_EQ(Infos(), std::vector<std::string>{G("操作完成")});
    EXPECT_NE(Stored().find("[乙][b.example][b2]"), std::string::npos) << Stored();
}

TEST_F(RuleEditorTest, CtrlDeleteDeletesTheFocusedRuleAfterAsking)
{
    AddRule({G("甲"), "a.example"});
    AddRule({G("乙"), "b.example"});
    AddRule({G("丙"), "c.example"});
    OpenEditor();
    ClickRow(2);

    // Plain Delete does nothing; only Ctrl+Delete asks before deleting.
    QTest::keyClick(List(), Qt::Key_Delete);  // the grid's combination is Ctrl+Delete
    EXPECT_TRUE(prompts.shown.empty());
    prompts.yesNoAnswers = {false};
    QTest::keyClick(List(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompts.Texts("question"), std::vector<std::string>{G("确认删除此规则吗?")});
    // Answering no keeps all four rows: the new-item row and three rules.
    EXPECT_EQ(List()->model()->rowCount(), 4);

    prompts.yesNoAnswers = {true};
    QTest::keyClick(List(), Qt::Key_Delete, Qt::ControlModifier);
    // Answering yes deletes 乙 (cid 2). Focus stays on row 2, which now holds 丙.
    EXPECT_EQ(Stored(),
              "cid# name yuming mlstart mlend nrstart nrend delword dellink \n"
              "[1][甲][a.example]~~~~~~\n"
              "[3][丙][c.example]~~~~~~\n");
    EXPECT_EQ(List()->model()->rowCount(), 3);
    EXPECT_EQ(List()->FocusedRow(), 2);
    EXPECT_EQ(Fields()[0], Q("丙"));

    // On the new-item row there is no rule to delete.
    ClickRow(0);
    // On the new-item row, Ctrl+Delete asks nothing, so the number of questions stays at 2.
    QTest::keyClick(List(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompts.Texts("question").size(), 2u);
}

TEST_F(RuleEditorTest, FieldsKeepEveryByteOfARule)
{
    // The rule text includes a character outside the basic plane, CR LF inside single-line fields,
    // and a trailing CR LF in delword, all of which must survive a save unchanged.
    const std::vector<std::string> rule = {G("𠀀 罕见字 & \"引号\""),
                                           "rare.example",
                                           "<li>\r\n<a",
                                           "</ul>",
                                           "<div id=\"c\">",
                                           "&nbsp;</div>",
                                           G("广告\r\n第二行\r\n"),
                                           "\\.gif$\r\nad\\.js"};
    AddRule(rule);
    OpenEditor();
    const std::string before = Stored();

    // Confirmed without a change: every byte as it was.
    Click(form->Button2);
    // Confirming with no change must write back every byte as it was.
    EXPECT_EQ(Stored(), before);

    // One field changed: only that one differs; a changed text of several lines keeps the
    // line breaks its rule was written with.
    form->Edit6->setText("</div>");
    form->Memo1->moveCursor(QTextCursor::End);
    // The text is typed at the end of the memo. The stored delword becomes 广告\r\n第二行\r\n第三行,
    // keeping the CR LF breaks of the stored rule.
    Type(form->Memo1, Q("第三行"));
    Click(form->Button2);
    DbQuery stored(connection);
    stored.Open(Sql::SelectRulesInListOrder());
    // Column 0 is cid, so c runs from 1 to 8, and rule[c - 1] is the text inserted for that
    // column.
    for (size_t c = 1; c < rule.size() + 1; ++c) {
        const std::string column = Sql::RuleColumns()[c];
        const std::string want = column == "nrend"     ? "</div>"
                                 : column == "delword" ? G("广告\r\n第二行\r\n第三行")
                                                       : rule[c - 1];
        EXPECT_EQ(stored.AsString(static_cast<int>(c)), want) << column;
    }
}

TEST_F(RuleEditorTest, ExportAndImportButtons)
{
    AddRule({G("甲"), "www.qidian.com", "old"});
    OpenEditor();

    // This starts a new rule. Export must put it away before writing.
    ClickRow(0);  // a new rule in the middle of being entered is put away first
    const fs::path file = fs::path(dir.Path()) / fs::path(u8"规则文件.XML");
    prompts.fileAnswers = {file};
    Click(form->Button1);
    EXPECT_FALSE(form->EnteringNewRule());
    EXPECT_FALSE(form->Button5->isVisible());
    EXPECT_EQ(Infos(), std::vector<std::string>{G("完成导出")});
    // The exported file, read back as a rowset, must dump exactly like the table.
    EXPECT_EQ(Dump(ReadRowsetXml(ReadFileBytes(file.native()))), Stored());

    const fs::path ado = fs::path(dir.Path()) / "ado.xml";
    WriteFileBytes(ado.native(), kAdoRuleFile);
    ClickRow(1);
    // After the import the list is reloaded and its first rule shown, so this typed name does not
    // survive.
    form->Edit1->setText("typed");
    prompts.fileAnswers = {ado};
    Click(form->Button4);
    EXPECT_EQ(Infos().back(), G("完成导入"));
    ASSERT_EQ(List()->model()->rowCount(), 4);
    EXPECT_EQ(ListText(1), Q("起点中文"));
    EXPECT_EQ(ListText(2), Q("Tom & Jerry"));
    EXPECT_EQ(Fields()[0], Q("起点中文"));
    EXPECT_EQ(Fields()[2], Q("<div class=\"list\">"));

    const std::string afterImport = Stored();
    // A file that is not a rule file must give exactly one error with the 不是可以导入的规则文件 prefix. It
    // must not show a second 完成导入 and must leave the table unchanged.
    WriteFileBytes(ado.native(), "not a rule file");
    prompts.fileAnswers = {ado};
    Click(form->Button4);
    ASSERT_EQ(prompts.Texts("error").size(), 1u);
    EXPECT_TRUE(GbToUtf8(prompts.Texts("error")[0]).starts_with("不是可以导入的规则文件: "));
    EXPECT_EQ(Infos().back(), G("完成导入")) << "no second one";
    EXPECT_EQ(Infos().size(), 2u);
    EXPECT_EQ(Stored(), afterImport);
}

TEST_F(RuleEditorTest, AnAssistiveToolChoosesRowsAsAClickDoes)
{
    AddRule({G("甲"), "a.example"});
    AddRule({G("乙"), "b.example"});
    OpenEditor();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    ASSERT_TRUE(list && list->tableInterface());
    // Uses the toggle action on a cell of the list's accessible table, the same path an assistive
    // tool takes.
    const auto toggle = [&](int listRow) {
        QAccessibleInterface* cell = list->tableInterface()->cellAt(listRow, 0);
        ASSERT_TRUE(cell && cell->actionInterface());
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    EXPECT_EQ(list->text(QAccessible::Name), Q("规则列表"));

    // Toggling a row acts like clicking it: row 2 shows 乙, row 0 starts a new rule, and row 1
    // leaves new-rule entry and shows 甲.
    toggle(2);
    EXPECT_EQ(Fields()[0], Q("乙"));
    toggle(0);
    EXPECT_TRUE(form->EnteringNewRule());
    EXPECT_TRUE(form->Button5->isVisible());
    toggle(1);
    EXPECT_FALSE(form->EnteringNewRule());
    EXPECT_EQ(Fields()[0], Q("甲"));
}
