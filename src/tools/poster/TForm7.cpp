/*
 * Builds the auto-posting dialog in code and forwards the user's actions to the handlers named
 * after its controls. Every button, list choice and session signal is connected through
 * ConnectGuarded with the host's prompts. The constructor runs FormCreate only after the controls
 * and connections exist. Logins and runs go to the PosterSession this dialog owns, and its signals
 * come back here to update the state label and the log. Text passes between Qt strings and the
 * 8-bit text through GbToQString and QStringToGb.
 */
#include "tools/poster/TForm7.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "toolkit/ErrorReport.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/TextCodec.h"
#include "tools/common/ReplaceRule.h"
#include "tools/common/ToolHost.h"
#include "tools/poster/PosterSession.h"

namespace {

QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A caption to the left of `field`, which the accessibility bus knows by the same name.
void AddLabeled(QGridLayout* grid, int row, const char* caption, QWidget* field, int span = 1)
{
    auto* label = new QLabel(Q(caption));
    // The caption goes in column 0 and the field from column 1 over `span` columns; a span of 3
    // reaches past the two button columns of row 1.
    label->setBuddy(field);
    field->setAccessibleName(Q(caption));
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, span);
}

QPushButton* MakeButton(const char* caption)
{
    auto* button = new QPushButton(Q(caption));
    // Enter in a text box must not press a button of the window.
    button->setAutoDefault(false);
    return button;
}

QPlainTextEdit* MakeRuleBox(const char* caption, QVBoxLayout* column)
{
    auto* label = new QLabel(Q(caption));
    auto* box = new QPlainTextEdit;
    // Without wrapping, each rule line shows as one line; Tab moves the focus instead of inserting
    // a tab character.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setAccessibleName(Q(caption));
    box->setTabChangesFocus(true);
    label->setBuddy(box);
    column->addWidget(label);
    column->addWidget(box, 1);
    return box;
}

}  // namespace

TForm7::TForm7(ToolHost& host, QWidget* parent)
    : QDialog(parent), host_(host), session_(new PosterSession(this))
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("自动发帖"));
    BuildControls();
    ConnectHandlers();
    // FormCreate runs last, under ReportErrors with the host's prompts, once every control and
    // connection exists.
    ReportErrors(host_.UserPrompts(), [this] { FormCreate(); });
}

TForm7::~TForm7() = default;

void TForm7::BuildControls()
{
    GroupBox1 = new QGroupBox(QStringLiteral("基本数据"));
    auto* account = new QGridLayout(GroupBox1);
    ComboBox1 = new QComboBox;
    AddLabeled(account, 0, "账号", ComboBox1, 3);
    LabeledEdit1 = new QLineEdit;
    Button1 = MakeButton("添加");
    Button2 = MakeButton("删除");
    AddLabeled(account, 1, "名称", LabeledEdit1);
    account->addWidget(Button1, 1, 2);
    account->addWidget(Button2, 1, 3);
    LabeledEdit2 = new QLineEdit;
    AddLabeled(account, 2, "用户名", LabeledEdit2, 3);
    LabeledEdit3 = new QLineEdit;
    LabeledEdit3->setEchoMode(QLineEdit::Password);
    LabeledEdit3->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    AddLabeled(account, 3, "密码", LabeledEdit3, 3);
    ComboBox2 = new QComboBox;
    ComboBox2->addItem(QStringLiteral("Discuz!7.2"));
    ComboBox2->setCurrentIndex(0);
    AddLabeled(account, 4, "论坛类型", ComboBox2, 3);
    LabeledEdit4 = new QLineEdit;
    AddLabeled(account, 5, "登录地址", LabeledEdit4, 3);
    LabeledEdit5 = new QLineEdit;
    AddLabeled(account, 6, "发帖地址", LabeledEdit5, 3);
    // For forums that refuse posts in quick succession; remembered with the account.
    SpinEdit1 = new QSpinBox;
    // 0 to 3600 seconds; 0 means no wait between two topics.
    SpinEdit1->setRange(0, 3600);
    SpinEdit1->setValue(0);
    AddLabeled(account, 7, "发帖间隔(秒)", SpinEdit1);
    // Its name on the accessibility bus is the state itself.
    Label1 = new QLabel(QStringLiteral("还未登陆"));
    Label1->setAccessibleDescription(QStringLiteral("登陆状态"));
    Button3 = MakeButton("登陆");
    account->addWidget(Label1, 8, 1, 1, 2);
    account->addWidget(Button3, 8, 3);
    account->setColumnStretch(1, 1);

    GroupBox2 = new QGroupBox(QStringLiteral("章节/规则选择"));
    auto* choice = new QGridLayout(GroupBox2);
    ComboBox3 = new QComboBox;
    ComboBox3->setMinimumWidth(140);
    AddLabeled(choice, 0, "规则", ComboBox3);
    Button4 = MakeButton("新建规则");
    Button5 = MakeButton("删除规则");
    choice->addWidget(Button4, 0, 2);
    choice->addWidget(Button5, 0, 3);
    RadioButton1 = new QRadioButton(QStringLiteral("所有章节"));
    RadioButton2 = new QRadioButton(QStringLiteral("选中章节"));
    // The button group makes the two choices exclusive; the chosen chapters are the default.
    RadioButton2->setChecked(true);
    auto* chapters = new QButtonGroup(this);
    chapters->addButton(RadioButton1);
    chapters->addButton(RadioButton2);
    auto* chapterRow = new QHBoxLayout;
    chapterRow->addWidget(RadioButton1);
    chapterRow->addWidget(RadioButton2);
    chapterRow->addStretch(1);
    choice->addLayout(chapterRow, 1, 1, 1, 3);
    choice->setColumnStretch(1, 1);

    GroupBox3 = new QGroupBox(QStringLiteral("替换规则"));
    auto* rules = new QHBoxLayout(GroupBox3);
    auto* patterns = new QVBoxLayout;
    auto* replacements = new QVBoxLayout;
    Memo1 = MakeRuleBox("要替换的内容", patterns);
    Memo2 = MakeRuleBox("替换后的内容", replacements);
    rules->addLayout(patterns);
    rules->addLayout(replacements);

    Button6 = MakeButton("保存规则");
    CheckBox1 = new QCheckBox(QStringLiteral("去除多余回车"));
    CheckBox1->setChecked(true);
    Button7 = MakeButton("开始");
    Button8 = MakeButton("退出");
    auto* commands = new QHBoxLayout;
    commands->addWidget(Button6);
    commands->addWidget(CheckBox1);
    commands->addStretch(1);
    commands->addWidget(Button7);
    commands->addWidget(Button8);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox2);
    left->addWidget(GroupBox3, 1);
    left->addLayout(commands);

    Memo3 = new QPlainTextEdit;
    Memo3->setReadOnly(true);
    Memo3->setAccessibleName(QStringLiteral("日志"));
    Memo3->setMinimumWidth(280);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    // Stretch 3 to 2: the form column gets three fifths of the spare width and the log two.
    layout->addLayout(left, 3);
    layout->addWidget(Memo3, 2);
    resize(900, 600);

    // This lets eventFilter see the password box's focus changes.
    LabeledEdit3->installEventFilter(this);
}

void TForm7::ConnectHandlers()
{
    Prompts& prompts = host_.UserPrompts();
    // Each button's click runs its member handler through ConnectGuarded with the host's prompts.
    auto click = [&](QPushButton* button, void (TForm7::*handler)()) {
        ConnectGuarded(prompts, button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(Button1, &TForm7::Button1Click);
    click(Button2, &TForm7::Button2Click);
    click(Button3, &TForm7::Button3Click);
    click(Button4, &TForm7::Button4Click);
    click(Button5, &TForm7::Button5Click);
    click(Button6, &TForm7::Button6Click);
    click(Button7, &TForm7::Button7Click);
    click(Button8, &TForm7::Button8Click);
    ConnectChoice(ComboBox1, &TForm7::ComboBox1Select);
    ConnectChoice(ComboBox3, &TForm7::ComboBox3Select);
    ConnectGuarded(
        prompts, session_, &PosterSession::LoginFinished, this,
        [this](int result, const QByteArray& error) { LoginFinished(result, error.toStdString()); });
    ConnectGuarded(prompts, session_, &PosterSession::RunLog, this,
                   [this](const QByteArray& line) { AppendLog(line.toStdString()); });
    ConnectGuarded(prompts, session_, &PosterSession::RunFinished, this, [this] { RunFinished(); });
}

// A choice in a list comes as "activated" from a click or a key (also for the entry already
// chosen), and only as "currentIndexChanged" when made through the accessibility bus. A click
// sends both; the handler runs once. The window's own changes to its lists block their signals.
void TForm7::ConnectChoice(QComboBox* list, void (TForm7::*handler)())
{
    Prompts& prompts = host_.UserPrompts();
    // One flag per list, shared by both connections below.
    auto pending = std::make_shared<bool>(false);
    ConnectGuarded(prompts, list, &QComboBox::currentIndexChanged, this, [this, &prompts, pending, handler] {
        *pending = true;
        // singleShot(0) defers to the event loop; by then an activated signal from the same click
        // has cleared the flag, and the deferred call does nothing.
        QTimer::singleShot(0, this, [this, &prompts, pending, handler] {
            if (std::exchange(*pending, false))
                ReportErrors(prompts, [&] { (this->*handler)(); });
        });
    });
    ConnectGuarded(prompts, list, &QComboBox::activated, this, [this, pending, handler] {
        *pending = false;
        (this->*handler)();
    });
}

void TForm7::Open(const TMType& book)
{
    book_ = book;
    // The book's name is 8-bit text; the title shows it in brackets after the dialog's caption.
    setWindowTitle(QStringLiteral("自动发帖[") + GbToQString(book.name) + QStringLiteral("]"));
}

bool TForm7::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabeledEdit3 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Entering or leaving the box, not the window switching.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that moves because another window became active, or because a popup opened or
        // closed, is ignored.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            ReportErrors(host_.UserPrompts(), [&] {
                if (event->type() == QEvent::FocusIn)
                    LabeledEdit3Enter();
                else
                    LabeledEdit3Exit();
            });
        }
    }
    // The event always goes on to the base filter; this one only watches.
    return QDialog::eventFilter(watched, event);
}

void TForm7::reject()
{
    // Closing the window ends a run rather than leaving it posting out of sight.
    ReportErrors(host_.UserPrompts(), [this] {
        // QDialog::reject below closes the dialog whatever StopOffered returned.
        if (StopOffered())
            Stop();
    });
    QDialog::reject();
}

void TForm7::SetLoginState(const char* utf8)
{
    Label1->setText(QString::fromUtf8(utf8));
}

std::string TForm7::LoginState() const
{
    // Reads the label back as 8-bit text.
    return QStringToGb(Label1->text());
}

void TForm7::AppendLog(const std::string& line)
{
    Memo3->appendPlainText(GbToQString(line));
}

std::string TForm7::Text(const QLineEdit* edit)
{
    return QStringToGb(edit->text());
}

std::string TForm7::BoxText(const QPlainTextEdit* box)
{
    // Qt's plain text breaks lines with LF, while the rules and the stored sets expect CR LF, so
    // "a\nb" becomes "a\r\nb".
    return ReplacedAll(QStringToGb(box->toPlainText()), "\n", "\r\n");
}
