// The rule editor's controls and their places.
#include "rules/TForm3.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "net/SiteOptions.h"

#include "rules/UiRuleGrid.h"

namespace {

// Fixed width of the rule list; the fields and the trial pane share the width that remains.
constexpr int kListWidth = 169;

// Appends a label and a new Input as the next row of the grid, the label in column 0 and the input
// in column 1. The label becomes the input's buddy and the caption its accessible name, so a
// screen reader names the field. The widgets take the grid's parent widget once the grid is
// installed on one.
template <class Input>
Input* AddLabeled(QGridLayout* grid, const char* caption)
{
    const int row = grid->rowCount();
    auto* label = new QLabel(QString::fromUtf8(caption));
    auto* input = new Input;
    label->setBuddy(input);
    input->setAccessibleName(QString::fromUtf8(caption));
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(input, row, 1);
    return input;
}

// A multi-line field of four text lines, at a fixed height so the group does not stretch it.
QPlainTextEdit* AddMemo(QGridLayout* grid, const char* caption)
{
    auto* memo = AddLabeled<QPlainTextEdit>(grid, caption);
    memo->setTabChangesFocus(true);  // Tab leaves the box, as in every other field
    // Four lines plus 12 pixels for frame and margins; for example, a line spacing of 16 gives 76
    // pixels.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 4 + 12);
    return memo;
}

QPushButton* AddButton(QHBoxLayout* row, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption));
    // Keeps the button from acting as the window's default button when Enter is pressed in a
    // field.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

}  // namespace

// Builds and places every control, then binds the eight rule fields to their columns and sets the
// Tab order. It must run before ConnectHandlers and FormCreate, which use these pointers and
// fields_.
void TForm3::BuildControls()
{
    // The list reads rules_, the same data set whose current row the fields show.
    cxGrid1 = new RuleGrid(rules_);
    cxGrid1->setFixedWidth(kListWidth);

    GroupBox1 = new QGroupBox(QStringLiteral("基本信息"));
    auto* basic = new QGridLayout(GroupBox1);
    Edit1 = AddLabeled<QLineEdit>(basic, "规则名称");
    Edit2 = AddLabeled<QLineEdit>(basic, "规则地址");

    GroupBox2 = new QGroupBox(QStringLiteral("正文标志"));
    auto* markers = new QGridLayout(GroupBox2);
    Edit3 = AddLabeled<QLineEdit>(markers, "目录开始标志:");
    Edit4 = AddLabeled<QLineEdit>(markers, "目录结束标志:");
    Edit5 = AddLabeled<QLineEdit>(markers, "内容开始标志:");
    Edit6 = AddLabeled<QLineEdit>(markers, "内容结束标志:");
    Memo1 = AddMemo(markers, "需去除字符串:");
    Memo2 = AddMemo(markers, "需去除的链接:");
    // An empty stretching row below the last field keeps the fields at the top when the group
    // grows.
    markers->setRowStretch(markers->rowCount(), 1);
    // Both groups start their fields at the same place.
    const int labelWidth = QLabel(QStringLiteral("需去除的链接:")).sizeHint().width();
    // The widest caption sets column 0's minimum width here and in the site group below, so every
    // field starts at the same place.
    basic->setColumnMinimumWidth(0, labelWidth);
    markers->setColumnMinimumWidth(0, labelWidth);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = AddButton(buttons, "导出");
    Button4 = AddButton(buttons, "导入");
    Button5 = AddButton(buttons, "取消");
    Button2 = AddButton(buttons, "确定");
    Button3 = AddButton(buttons, "退出");
    // Shown only while a new rule is entered; DiscardNewRule and Button2Click hide it again.
    Button5->hide();

    GroupBox4 = new QGroupBox(QStringLiteral("站点选项"));
    auto* site = new QGridLayout(GroupBox4);
    SpinEdit1 = AddLabeled<QSpinBox>(site, "最小间隔(毫秒):");
    // From 0 to 600000 ms between requests; ShowSiteOptions clamps a larger stored interval to
    // this maximum.
    SpinEdit1->setRange(0, 600000);
    SpinEdit1->setSingleStep(100);
    ComboBox1 = AddLabeled<QComboBox>(site, "用户代理:");
    // Item i carries the agent of UserAgentChoices()[i] as its data; ShowSiteOptions and
    // SiteOptionsInFields rely on this matching order.
    for (const UserAgentChoice& choice : UserAgentChoices())
        ComboBox1->addItem(QString::fromUtf8(choice.name), QString::fromLatin1(choice.agent));
    // The last item, at index UserAgentChoices().size(), is the custom one; its agent comes from
    // Edit8.
    ComboBox1->addItem(QStringLiteral("自定义"));
    Edit8 = AddLabeled<QLineEdit>(site, "自定义用户代理:");
    Memo4 = AddMemo(site, "附加请求头:");
    Memo4->setPlaceholderText(QStringLiteral("每行一个，例如 Cookie: name=value"));
    site->setColumnMinimumWidth(0, labelWidth);

    GroupBox3 = new QGroupBox(QStringLiteral("试采"));
    auto* trial = new QGridLayout(GroupBox3);
    Edit7 = AddLabeled<QLineEdit>(trial, "测试地址:");
    SpinEdit2 = AddLabeled<QSpinBox>(trial, "试采章节:");
    // Counted from 1 for the user; StartTrial subtracts 1, and RuleTrial::Run works the first link
    // when the index is out of range.
    SpinEdit2->setRange(1, 1000000);
    SpinEdit2->setPrefix(QStringLiteral("第 "));
    SpinEdit2->setSuffix(QStringLiteral(" 个链接"));
    auto* trialButtons = new QHBoxLayout;
    Button6 = AddButton(trialButtons, "试采");
    Button7 = AddButton(trialButtons, "自动识别");
    Button8 = AddButton(trialButtons, "停止");
    // Enabled only while a trial runs, between StartTrial and FinishTrial.
    Button8->setEnabled(false);
    trialButtons->addStretch(1);
    // The trial buttons sit in column 1, under the inputs, with no label.
    trial->addLayout(trialButtons, trial->rowCount(), 1);
    Memo3 = AddLabeled<QPlainTextEdit>(trial, "试采结果:");
    Memo3->setReadOnly(true);
    // Read-only, yet reachable by Tab and readable line by line by a screen reader.
    Memo3->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Memo3->setTabChangesFocus(true);
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    // rowCount() - 1 is the result pane's row, so the pane takes the group's spare height.
    trial->setRowStretch(trial->rowCount() - 1, 1);

    auto* fields = new QVBoxLayout;
    fields->addWidget(GroupBox1);
    fields->addWidget(GroupBox2, 1);
    fields->addWidget(GroupBox4);

    auto* body = new QHBoxLayout;
    body->addWidget(cxGrid1);
    body->addLayout(fields, 1);
    body->addWidget(GroupBox3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The order must match fields_: index 1 is the host, which HostField and RuleInFields read by
    // position.
    const std::pair<QWidget*, const char*> columns[] = {
        {Edit1, "name"},    {Edit2, "yuming"}, {Edit3, "mlstart"}, {Edit4, "mlend"},
        {Edit5, "nrstart"}, {Edit6, "nrend"},  {Memo1, "delword"}, {Memo2, "dellink"}};
    for (size_t i = 0; i < fields_.size(); ++i) {
        fields_[i].widget = columns[i].first;
        fields_[i].column = columns[i].second;
    }

    // Tab goes from the list through the rule fields, site options and trial controls to the
    // bottom buttons, each setTabOrder chaining one pair.
    setTabOrder(cxGrid1, Edit1);
    QWidget* previous = Edit1;
    for (QWidget* next : std::initializer_list<QWidget*>{
             Edit2,     Edit3,   Edit4,   Edit5,   Edit6,     Memo1,   Memo2,   SpinEdit1,
             ComboBox1, Edit8,   Memo4,   Edit7,   SpinEdit2, Button6, Button7, Button8,
             Memo3,     Button1, Button4, Button5, Button2,   Button3}) {
        setTabOrder(previous, next);
        previous = next;
    }
}
