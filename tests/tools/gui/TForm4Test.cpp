// The pattern test tool's window: its controls, both tests through their buttons, and patterns
// the engine rejects or gives up on.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "support/ScriptedPrompts.h"
#include "toolkit/TextCodec.h"
#include "tools/pattern/TForm4.h"

namespace {

QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Checks that each label on the page has a buddy whose accessible name equals the label's text. It
// returns the captions in findChildren order, for comparison with the expected order.
QStringList BuddyCaptions(QWidget* page)
{
    QStringList captions;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        if (label->buddy() != nullptr) {
            EXPECT_EQ(label->buddy()->accessibleName(), label->text());
        }
        captions << label->text();
    }
    return captions;
}

// prompts is declared before window, so it exists when the window is given it and is destroyed
// after the window.
class TForm4Test : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }

    ScriptedPrompts prompts;
    TForm4 window{prompts};
};

}  // namespace

TEST_F(TForm4Test, AToolWindowWithTwoTabsAndEveryBoxNamed)
{
    EXPECT_EQ(window.windowTitle(), Q("字符测试工具"));
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isModal());
    // The tool stays above other windows without blocking them.
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(window.PageControl1->count(), 2);
    EXPECT_EQ(window.PageControl1->tabText(0), Q("替换测试"));
    EXPECT_EQ(window.PageControl1->tabText(1), Q("匹配测试"));
    EXPECT_EQ(BuddyCaptions(window.PageControl1->widget(0)),
              (QStringList{Q("原文:"), Q("匹配规则:"), Q("替换规则:"), Q("替换后:")}));
    EXPECT_EQ(BuddyCaptions(window.PageControl1->widget(1)),
              (QStringList{Q("原文:"), Q("匹配规则:"), Q("匹配内容:")}));
    for (QPushButton* test : {window.Button1, window.Button3})
        EXPECT_EQ(test->text(), Q("测试"));
    for (QPushButton* close : {window.Button2, window.Button4})
        EXPECT_EQ(close->text(), Q("退出"));
}

TEST_F(TForm4Test, BothTestsIgnoreCaseFindEveryMatchAndSeeLinesAsTheEngineDoes)
{
    window.Memo1->setPlainText(Q("Hello 世界\nHELLO again"));
    // Groups are written back through $1 and $2, case ignored. Hello followed by a space becomes
    // Hel, then p, then the space, giving Help; HELLO on the next line becomes HELp the same way.
    window.Edit1->setText(Q("(hel)lo(\\s)"));
    window.Edit2->setText(Q("$1p$2"));
    window.Button1->click();
    EXPECT_EQ(window.Memo2->toPlainText(), Q("Help 世界\nHELp again"));

    // Lines of the sample end in CR LF, as in a chapter's text.
    window.Memo3->setPlainText(Q("第一行\n第二行\nabc"));
    // \S行\r\n matches 一行 and 二行 together with their CR LF, and ABC matches abc, case ignored. Each
    // match is listed on its own line, so the CR LF a match carries adds a blank line after it.
    window.Edit3->setText(Q("\\S行\\r\\n|ABC"));
    window.Button3->click();
    EXPECT_EQ(window.Memo4->toPlainText(), Q("一行\n\n二行\n\nabc"));

    window.Edit3->setText(Q("z"));
    window.Button3->click();
    // With no match, the result box shows a message in place of a list, and no prompt is raised.
    EXPECT_EQ(window.Memo4->toPlainText(), Q("没有找到匹配项"));
    EXPECT_EQ(prompts.shown.size(), 0u);
}

TEST_F(TForm4Test, APatternTheEngineRejectsOrGivesUpOnIsReportedAndTheResultStays)
{
    window.Memo1->setPlainText(Q("abc"));
    window.Edit1->setText(Q("b"));
    window.Button1->click();
    // Edit2 is empty here, so each b is removed.
    ASSERT_EQ(window.Memo2->toPlainText(), Q("ac"));

    window.Edit1->setText(Q("a(b"));
    window.Button1->click();
    ASSERT_EQ(prompts.Texts("error").size(), 1u);
    // The prompt carries the engine's message and the offset where it failed, and the earlier
    // result is left in place.
    EXPECT_EQ(GbToUtf8(prompts.Texts("error")[0]), "正则表达式有误 (offset 3): missing closing parenthesis");
    EXPECT_EQ(window.Memo2->toPlainText(), Q("ac"));

    window.Memo3->setPlainText(QString(20000, QLatin1Char('a')) + QLatin1Char('b'));
    // (a+)+$ against 20000 a's and a final b backtracks without end. The engine stops at its
    // limit, the error names it, and the old match list stays.
    window.Edit3->setText(Q("(a+)+$"));
    window.Memo4->setPlainText(Q("earlier"));
    window.Button3->click();
    ASSERT_EQ(prompts.Texts("error").size(), 2u);
    EXPECT_NE(prompts.Texts("error")[1].find("limit"), std::string::npos) << prompts.Texts("error")[1];
    EXPECT_EQ(window.Memo4->toPlainText(), Q("earlier"));

    // Both close buttons hide the window.
    window.Button4->click();
    EXPECT_FALSE(window.isVisible());
    window.show();
    window.Button2->click();
    EXPECT_FALSE(window.isVisible());
}
