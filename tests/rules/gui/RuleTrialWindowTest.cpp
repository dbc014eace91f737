// The rule editor's trial, proposal and site options, driven as an assistive tool drives them:
// buttons pressed through the accessibility interface, the result pane read through it.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

#include "db/LibraryFixture.h"
#include "db/Statements.h"
#include "net/SiteOptions.h"
#include "rules/TForm3.h"
#include "rules/UiRuleGrid.h"
#include "support/FakeBookSite.h"
#include "support/ScriptedPrompts.h"

namespace {

QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

void Press(QPushButton* button)
{
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(access, nullptr);
    ASSERT_TRUE(access->actionInterface());
    access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// What a screen reader reads of a control: its name and its whole text.
QString Read(QWidget* widget, QString* name = nullptr)
{
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
    if (!access)
        return {};
    if (name)
        *name = access->text(QAccessible::Name);
    QAccessibleTextInterface* text = access->textInterface();
    return text ? text->text(0, text->characterCount()) : access->text(QAccessible::Value);
}

}  // namespace

class RuleTrialWindowTest : public LibraryTest {
protected:
    TForm3* OpenEditor()
    {
        form = std::make_unique<TForm3>(connection, query, prompts);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form.get();
    }
    // Presses `button` and waits for the pane to be filled.
    QString PressAndRead(QPushButton* button)
    {
        QSignalSpy finished(form.get(), &TForm3::TrialFinished);
        Press(button);
        EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
        return Read(form->Memo3);
    }
    void AddRule(const std::string& host, const TMGzin& rule)
    {
        const std::vector<std::string> texts = {"site",       host,       rule.mlstart, rule.mlend,
                                                rule.nrstart, rule.nrend, rule.delword, rule.dellink};
        ASSERT_TRUE(
            ExecSql(query, Sql::InsertRuleColumns(std::vector<SqlValue>(texts.begin(), texts.end()))));
    }

    ScriptedPrompts prompts;
    std::unique_ptr<TForm3> form;
};

TEST_F(RuleTrialWindowTest, TrialOfTheRuleInTheFieldsSavedOrNot)
{
    fakebook::Book book;
    AddRule(book.site.Host(), fakebook::GoodRule());
    OpenEditor();
    // The address is proposed from the rule's host; the book's contents page is typed over it.
    EXPECT_EQ(form->Edit7->text(), QString::fromStdString("http://" + book.site.Host() + "/"));
    form->Edit7->setText(QString::fromStdString(book.Toc()));

    QString name;
    QString pane = PressAndRead(form->Button6);
    Read(form->Memo3, &name);
    EXPECT_EQ(name, Q("试采结果:"));
    EXPECT_TRUE(form->Memo3->isReadOnly());
    EXPECT_TRUE(pane.contains(Q("列出章节链接 12 个"))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(Q("第1章正文开始。"))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(QString::fromStdString(book.site.Address("/pic/1.jpg")))) << pane.toStdString();

    // An unsaved change is tried as it stands, and says what to change.
    form->Edit3->setText("<dl id=\"lists\">");
    pane = PressAndRead(form->Button6);
    EXPECT_TRUE(pane.contains(Q("没有找到目录开始标志"))) << pane.toStdString();
    EXPECT_TRUE(form->Button6->isEnabled());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(RuleTrialWindowTest, AProposalFillsTheFieldsAndIsTriedAndSavedWithTheAddress)
{
    fakebook::Book book;
    OpenEditor();
    QTest::mouseClick(form->cxGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      form->cxGrid1->visualRect(form->cxGrid1->model()->index(0, 0)).center());
    ASSERT_TRUE(form->EnteringNewRule());
    form->Edit1->setText(Q("测试站"));
    form->Edit2->setText(QString::fromStdString(book.site.Host()));
    form->Edit7->setText(QString::fromStdString(book.Toc()));

    const QString pane = PressAndRead(form->Button7);
    EXPECT_TRUE(pane.contains(Q("列出章节链接 12 个"))) << pane.toStdString();
    EXPECT_FALSE(form->Edit3->text().isEmpty());
    EXPECT_FALSE(form->Edit5->text().isEmpty());
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());

    // Saved as any rule, the address remembered with the site, the site's options beside it.
    form->SpinEdit1->setValue(1500);
    form->ComboBox1->setCurrentIndex(2);
    form->Memo4->setPlainText("Cookie: a=b\n");
    form->Button2->click();
    EXPECT_EQ(prompts.Texts("info"), std::vector<std::string>{Utf8ToGb("操作完成")});
    const SiteOptions saved = SiteOptionsFile::InAppDir().Read(book.site.Host());
    EXPECT_EQ(saved.testAddress, book.Toc());
    EXPECT_EQ(saved.interval.count(), 1500);
    EXPECT_EQ(saved.userAgent, UserAgentChoices()[2].agent);
    EXPECT_EQ(saved.headers, std::vector<std::string>{"Cookie: a=b"});
    EXPECT_EQ(Rows({"select mlstart from webinfo", {}}), QStringToGb(form->Edit3->text()) + "\n");
}

TEST_F(RuleTrialWindowTest, StopEndsATrialAtOnce)
{
    fakebook::Book book;
    AddRule(book.site.Host(), fakebook::GoodRule());
    book.site.Hold("/book/12/");
    OpenEditor();
    form->Edit7->setText(QString::fromStdString(book.Toc()));
    QSignalSpy finished(form.get(), &TForm3::TrialFinished);
    Press(form->Button6);
    // A pressed button clicks a moment later, from the event loop.
    for (int i = 0; i < 100 && form->Button6->isEnabled(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(form->Button6->isEnabled());
    ASSERT_TRUE(book.site.WaitUntilHeld());
    ASSERT_TRUE(form->Button8->isEnabled());
    Press(form->Button8);
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_TRUE(Read(form->Memo3).contains(Q("已取消"))) << Read(form->Memo3).toStdString();
    book.site.Release();
}
