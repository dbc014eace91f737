// The book dialog: add, duplicate, edit, move, cancel, the rule indicator.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "AppTestSupport.h"
#include "app/AppIcons.h"
#include "app/LibraryTree.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "db/DbQuery.h"
#include "rules/TForm3.h"
#include "support/FakeBookSite.h"

// Two books are seeded: 甲书 in category 0 with three unread chapters and 乙书 in category 1 with
// none; keys holds their ids in that order.
class BookDialogTest : public AppTest {
protected:
    std::vector<std::string> keys;
    TForm2* dialog = nullptr;

    void SetUp() override
    {
        keys = SeedLibrary(
            {{"甲书", 0, 3, 0, 0, "http://a.example/1/"}, {"乙书", 1, 0, 0, 0, "http://b.example/2/"}});
        Start();
        dialog = app->Form2();
    }

    // The third and fourth fields always get "2" and "7", which Row later expects as startadr and
    // endadr; category is the combo index that becomes the stored type.
    void Fill(const char* name, const char* address, int category, bool pictures = true)
    {
        dialog->LabeledEdit1->setText(Q(name));
        dialog->LabeledEdit2->setText(Q(address));
        dialog->LabeledEdit3->setText("2");
        dialog->LabeledEdit4->setText("7");
        dialog->ComboBox1->setCurrentIndex(category);
        dialog->CheckBox1->setChecked(pictures);
    }

    std::vector<std::string> Row(const std::string& key)
    {
        std::vector<std::string> row;
        for (const char* c : {"name", "address", "startadr", "endadr", "ddimg", "type"}) {
            auto v = QueryColumn(std::string("select ") + c + " from bookid where id=?", {key});
            row.push_back(v.empty() ? "<none>" : v[0]);
        }
        return row;
    }

    std::vector<std::string> BookCount() { return QueryColumn("select count(*) from bookid"); }
};

TEST_F(BookDialogTest, AddingPutsTheNewBookLastUnderItsCategory)
{
    // Category 1 is collapsed first so the test can see that adding a book expands it.
    form->TreeView1->collapseItem(Category(1));
    const QWidget* shown = WhileModal([&] { form->ToolButton1->click(); },
                                      [&](QWidget*) {
                                          // "新增" starts from the defaults.
                                          EXPECT_EQ(dialog->LabeledEdit1->text(), "");
                                          EXPECT_EQ(dialog->LabeledEdit2->text(), "");
                                          EXPECT_EQ(dialog->LabeledEdit3->text(), "1");
                                          EXPECT_EQ(dialog->LabeledEdit4->text(), "1");
                                          EXPECT_TRUE(dialog->CheckBox1->isChecked());
                                          EXPECT_EQ(dialog->ComboBox1->currentIndex(), 0);
                                          Fill("新书", "http://c.example/9/", 1, false);
                                          dialog->Button1->click();
                                      });
    // WhileModal hands back the window that was modal, proving the toolbar button showed this
    // dialog modally.
    EXPECT_EQ(shown, dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(prompts.shown.empty());

    // The new book is the second child, after 乙书, so it went last under its category.
    ASSERT_EQ(Category(1)->childCount(), 2);
    BookNode* node = AsBook(Category(1)->child(1));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), Q("新书"));
    EXPECT_TRUE(Category(1)->isExpanded());
    EXPECT_EQ(NodeImage(node), PictureClosedBook);
    EXPECT_EQ(NodeSelectedImage(node), PictureClosedBook);
    // The new id is one more than the highest seeded key.
    EXPECT_EQ(node->Record.id, std::to_string(std::stoi(keys[1]) + 1));
    EXPECT_EQ(node->Record.unread, 0);
    EXPECT_EQ(node->Record.type, 1);
    // The unticked picture box is stored as "0", both in the node's record and in the row.
    EXPECT_EQ(node->Record.ddimg, "0");
    EXPECT_EQ(Row(node->Record.id),
              (std::vector<std::string>{G("新书"), "http://c.example/9/", "2", "7", "0", "1"}));
}

TEST_F(BookDialogTest, AnAddressAlreadyStoredIsNotAddedTwice)
{
    // Open is called directly, without a modal loop, so the OK button's handling runs entirely
    // within click().
    dialog->Open("", "", "1", "1", "1", -1);
    // This address differs from 甲书's only in the letter case of scheme and host, and it still
    // counts as already stored.
    Fill("别名", "HTTP://A.example/1/", 2);
    dialog->Button1->click();
    EXPECT_EQ(prompts.Texts("info"), std::vector<std::string>{G("已经添加此书")});
    EXPECT_EQ(BookCount(), std::vector<std::string>{"2"});
    EXPECT_EQ(Category(2)->childCount(), 0);
}

TEST_F(BookDialogTest, AFailedInsertAddsNoNodeAndSaysSo)
{
    // The trigger makes every insert into bookid fail, so the dialog must meet a database error:
    // exactly one error prompt, no new node and still two rows.
    ASSERT_TRUE(ExecSql(form->ADOQuery1, {"create trigger refuse before insert on bookid "
                                          "begin select raise(abort, 'refused'); end",
                                          {}}));
    dialog->Open("", "", "1", "1", "1", -1);
    Fill("新书", "http://c.example/9/", 0);
    dialog->Button1->click();
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Category(0)->childCount(), 1);
    EXPECT_EQ(BookCount(), std::vector<std::string>{"2"});
}

TEST_F(BookDialogTest, EditingChangesTextRecordAndRowAndKeepsTheBoldOfUnreadBooks)
{
    // The click makes 甲书 the current book, which the edit button then opens.
    ClickNode(form, BookNamed("甲书"));
    BookNode* node = form->CurrentBookNode;
    WhileModal([&] { form->ToolButton2->click(); },
               [&](QWidget*) {
                   EXPECT_EQ(dialog->Mode(), 0);
                   EXPECT_EQ(dialog->LabeledEdit1->text(), Q("甲书"));
                   EXPECT_EQ(dialog->LabeledEdit2->text(), "http://a.example/1/");
                   // "9" is the end value SeedLibrary stored for the book.
                   EXPECT_EQ(dialog->LabeledEdit4->text(), "9");
                   // No duplicate check on edit: the other book's address is accepted.
                   Fill("甲书新名", "http://b.example/2/", 0, false);
                   dialog->Button1->click();
               });
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(node->text(0), Q("甲书新名"));
    // The node stays bold because its three unread chapters are untouched by the edit.
    EXPECT_TRUE(node->data(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(node->Record.name, G("甲书新名"));
    EXPECT_EQ(node->Record.address, "http://b.example/2/");
    EXPECT_EQ(node->Record.startadr, "2");
    EXPECT_EQ(node->Record.endadr, "7");
    EXPECT_EQ(node->Record.ddimg, "0");
    EXPECT_EQ(node->Record.unread, 3);
    EXPECT_EQ(Row(keys[0]),
              (std::vector<std::string>{G("甲书新名"), "http://b.example/2/", "2", "7", "0", "0"}));
    // The category index stays 0, so the node keeps its place under category 0.
    EXPECT_EQ(node->parent(), Category(0));
}

TEST_F(BookDialogTest, ChangingTheCategoryMovesTheNodeLastAndKeepsItsPictures)
{
    ClickNode(form, BookNamed("甲书"));
    BookNode* node = form->CurrentBookNode;
    // Category 2 is expanded beforehand; the node must arrive as its only child, the same object,
    // still the current book.
    form->TreeView1->expandItem(Category(2));
    dialog->Open(node->Record.name, node->Record.address, "1", "9", "1", node->Record.type);
    dialog->ComboBox1->setCurrentIndex(2);
    dialog->Button1->click();
    EXPECT_EQ(Category(0)->childCount(), 0);
    ASSERT_EQ(Category(2)->childCount(), 1);
    EXPECT_EQ(Category(2)->child(0), node);
    EXPECT_EQ(node->Record.type, 2);
    EXPECT_EQ(NodeImage(node), PictureClosedBook);
    EXPECT_EQ(NodeSelectedImage(node), PictureOpenBook);
    EXPECT_EQ(form->CurrentBookNode, node);
    // Column 5 of Row is the stored type.
    EXPECT_EQ(Row(keys[0])[5], "2");
}

TEST_F(BookDialogTest, CancelChangesNothing)
{
    ClickNode(form, BookNamed("乙书"));
    dialog->Open(G("乙书"), "http://b.example/2/", "1", "9", "1", 1);
    Fill("别的", "http://z.example/", 0);
    // Button2 is cancel: the node's text, the stored name and category 1's child count must all be
    // unchanged.
    dialog->Button2->click();
    EXPECT_EQ(BookNamed("乙书")->text(0), Q("乙书"));
    EXPECT_EQ(Row(keys[1])[0], G("乙书"));
    EXPECT_EQ(Category(1)->childCount(), 1);
}

TEST_F(BookDialogTest, LeavingTheAddressFieldLooksUpTheSiteRule)
{
    // The rule is written straight into the database, so the dialog can only know it by looking it
    // up when the field is left.
    ASSERT_TRUE(ExecSql(form->ADOQuery1, {"insert into webinfo(name, yuming) values(?, ?)",
                                          {G("笔趣阁"), std::string("www.rule.example")}}));
    dialog->Open("", "", "1", "1", "1", -1);
    struct Case {
        const char* address;
        const char* indicator;
    };
    const Case cases[] = {
        {"http://www.rule.example/book/12/", "对应规则:笔趣阁"},
        {"http://other.example/book/12/", "没有找到对应规则"},
        {"http://www.rule.example/", "对应规则:笔趣阁"},
    };
    for (const Case& c : cases) {
        dialog->LabeledEdit2->setText(Q(c.address));
        // Focus is not really moved; the dialog is sent a tab-reason FocusOut and must react to
        // that event alone. The last case shows a bare host address matches too.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dialog->LabeledEdit2, &leave);
        EXPECT_EQ(dialog->Label1->text(), Q(c.indicator)) << c.address;
    }
    // Switching to another window is not leaving the field.
    dialog->LabeledEdit2->setText("http://other.example/");
    // A window-switch FocusOut must leave the label as the previous case set it.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(dialog->LabeledEdit2, &away);
    EXPECT_EQ(dialog->Label1->text(), Q("对应规则:笔趣阁"));
    // The indicator is not reset by the next opening.
    dialog->Open("", "", "1", "1", "1", -1);
    EXPECT_EQ(dialog->Label1->text(), Q("对应规则:笔趣阁"));
}

TEST_F(BookDialogTest, AHostWithoutARuleIsOfferedAProposal)
{
    // The fake site's host has no rule, so leaving the field with its contents address shows
    // Button3 offering "自动识别".
    fakebook::Book book;
    dialog->Open("", "", "1", "1", "1", -1);
    Fill("新书", book.Toc().c_str(), 0);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog->LabeledEdit2, &leave);
    ASSERT_FALSE(dialog->Button3->isHidden());
    EXPECT_EQ(dialog->Button3->text(), Q("自动识别"));

    // The spy is made before the click, so a finish during click() is counted; otherwise the check
    // waits up to 20 seconds.
    QSignalSpy finished(app->Form3(), &TForm3::TrialFinished);
    dialog->Button3->click();
    // The click stores the book at once (three rows now), closes the dialog and opens Form3 on a
    // new rule for the site's host.
    EXPECT_EQ(BookCount(), std::vector<std::string>{"3"});
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(app->Form3()->isVisible());
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    EXPECT_TRUE(app->Form3()->EnteringNewRule());
    EXPECT_EQ(app->Form3()->Edit2->text().toStdString(), book.site.Host());
    EXPECT_FALSE(app->Form3()->Edit3->text().isEmpty());
    // The trial's log in Memo3 must report twelve chapter links; the log is printed if not.
    EXPECT_TRUE(app->Form3()->Memo3->toPlainText().contains(Q("列出章节链接 12 个")))
        << app->Form3()->Memo3->toPlainText().toStdString();
    app->Form3()->close();

    // A site with a rule is not offered one.
    ASSERT_TRUE(ExecSql(form->ADOQuery1, {"insert into webinfo(name, yuming) values(?, ?)",
                                          {G("某站"), std::string("www.rule.example")}}));
    dialog->Open("", "", "1", "1", "1", -1);
    dialog->LabeledEdit2->setText("http://www.rule.example/book/1/");
    QApplication::sendEvent(dialog->LabeledEdit2, &leave);
    EXPECT_TRUE(dialog->Button3->isHidden());
}
