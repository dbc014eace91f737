/*
 * Builds the pattern test window: a tab widget with a replace page and a match page, each a grid
 * of labeled boxes above a row of buttons. Each test button converts the boxes' text into the
 * engine's 8-bit text with CR LF between lines, runs the PatternTest function on the window's own
 * TRegExp, and shows the result with Qt's LF line ends. The constructor builds both pages before
 * it connects the buttons, because the Build functions create the buttons that the connections
 * use.
 */
#include "tools/pattern/TForm4.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "toolkit/HandlerGuard.h"
#include "toolkit/TextCodec.h"
#include "tools/common/UiToolWindow.h"
#include "tools/pattern/PatternTest.h"

namespace {

void AddLabeled(QGridLayout* grid, int row, const QString& caption, QWidget* field)
{
    // Labels of multi-line boxes sit at the top of their row, and labels of line edits are centred
    // on the single line.
    grid->addWidget(BuddyLabel(caption, field), row, 0,
                    Qt::AlignRight | (qobject_cast<QLineEdit*>(field) ? Qt::AlignVCenter : Qt::AlignTop));
    grid->addWidget(field, row, 1);
}

QPlainTextEdit* TextBox(bool readOnly)
{
    auto* box = new QPlainTextEdit;
    box->setReadOnly(readOnly);
    // Tab moves the focus to the next field instead of typing a tab character into the sample.
    box->setTabChangesFocus(true);
    return box;
}

QHBoxLayout* ButtonRow(QPushButton* test, QPushButton* close)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(test);
    row->addWidget(close);
    return row;
}

// Lines as the engine's text has them: CR LF between them.
std::string ProgramText(const QPlainTextEdit* box)
{
    // toPlainText separates lines with LF only, so "a\nb" is sent to the engine as "a\r\nb".
    return QStringToGb(box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

std::string ProgramText(const QLineEdit* box)
{
    return QStringToGb(box->text());
}

void ShowText(QPlainTextEdit* box, const std::string& text8bit)
{
    QString text = GbToQString(text8bit);
    // CR LF is replaced before a lone CR is. In the other order "a\r\nb" would become "a\n\nb" and
    // show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setPlainText(text);
}

}  // namespace

TForm4::TForm4(Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), prompts_(prompts)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("字符测试工具"));
    resize(560, 460);

    PageControl1 = new QTabWidget;
    PageControl1->addTab(BuildReplacePage(), QStringLiteral("替换测试"));
    PageControl1->addTab(BuildMatchPage(), QStringLiteral("匹配测试"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PageControl1);

    ConnectGuarded(prompts_, Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectGuarded(prompts_, Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // Both exit buttons run the same slot, which closes the window.
    for (QPushButton* close : {Button2, Button4})
        ConnectGuarded(prompts_, close, &QPushButton::clicked, this, [this] { Button2Click(); });
}

QWidget* TForm4::BuildReplacePage()
{
    Memo1 = TextBox(false);
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Memo2 = TextBox(true);
    Button1 = new QPushButton(QStringLiteral("测试"));
    Button2 = new QPushButton(QStringLiteral("退出"));

    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    AddLabeled(grid, 0, QStringLiteral("原文:"), Memo1);
    AddLabeled(grid, 1, QStringLiteral("匹配规则:"), Edit1);
    AddLabeled(grid, 2, QStringLiteral("替换规则:"), Edit2);
    AddLabeled(grid, 3, QStringLiteral("替换后:"), Memo2);
    grid->addLayout(ButtonRow(Button1, Button2), 4, 0, 1, 2);
    // Only the two multi-line rows take extra height when the window is resized, and the line
    // edits keep their natural height.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TForm4::BuildMatchPage()
{
    Memo3 = TextBox(false);
    Edit3 = new QLineEdit;
    Memo4 = TextBox(true);
    Button3 = new QPushButton(QStringLiteral("测试"));
    Button4 = new QPushButton(QStringLiteral("退出"));

    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    AddLabeled(grid, 0, QStringLiteral("原文:"), Memo3);
    AddLabeled(grid, 1, QStringLiteral("匹配规则:"), Edit3);
    AddLabeled(grid, 2, QStringLiteral("匹配内容:"), Memo4);
    grid->addLayout(ButtonRow(Button3, Button4), 3, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    return page;
}

void TForm4::Button1Click()
{
    // A rejected pattern raises before the result box changes: it keeps its text.
    ShowText(Memo2, ReplaceTest(FRegExp, ProgramText(Memo1), ProgramText(Edit1), ProgramText(Edit2)));
}

void TForm4::Button3Click()
{
    // The match box shows either the matches, one per line, or the no-match message from
    // MatchTest.
    ShowText(Memo4, MatchTest(FRegExp, ProgramText(Memo3), ProgramText(Edit3)));
}

void TForm4::Button2Click()
{
    close();
}
