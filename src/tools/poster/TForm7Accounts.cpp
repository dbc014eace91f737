// The poster window's account and rule commands.
#include "tools/poster/TForm7.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"
#include "tools/common/ReplaceRule.h"
#include "tools/common/ToolHost.h"
#include "tools/poster/PasswordScrambler.h"
#include "tools/poster/PosterAccounts.h"
#include "tools/poster/ReplaceRuleFile.h"

namespace {

// The program's texts hold CR LF between lines and the box holds LF, so each CR LF pair becomes
// one LF before the text is shown.
void SetBoxText(QPlainTextEdit* box, const std::string& text)
{
    box->setPlainText(GbToQString(ReplacedAll(text, "\r\n", "\n")));
}

// The window's own changes are no choice of the user's.
void FillList(QComboBox* list, const std::vector<std::string>& names, const std::string& select = {})
{
    // Signals stay blocked until the function returns, so clearing and refilling the list report
    // no change of choice.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& name : names)
        list->addItem(GbToQString(name));
    // An empty `select` leaves nothing chosen (index -1), and so does a name that is not listed,
    // because findText then returns -1.
    list->setCurrentIndex(select.empty() ? -1 : list->findText(GbToQString(select)));
}

}  // namespace

void TForm7::FormCreate()
{
    // Without an account file the list is not filled; the user data folder is made instead.
    const PosterAccountFile accounts;
    if (accounts.FileExists())
        FillList(ComboBox1, accounts.Names());
    else
        MakePosterUserDataFolder();
    // Rule sets are listed whenever their file is there, accounts or not.
    FillRuleList();
}

void TForm7::FillAccountList(const std::string& select)
{
    // Reads the account file afresh each time and chooses `select` if it is listed.
    FillList(ComboBox1, PosterAccountFile().Names(), select);
}

void TForm7::FillRuleList()
{
    const ReplaceRuleFile rules;
    if (rules.FileExists())
        FillList(ComboBox3, rules.Names());
}

void TForm7::ComboBox1Select()
{
    const PosterAccountFile accounts;
    // No file, or nothing chosen (as after a fill with no selection), leaves the boxes as they
    // are.
    if (!accounts.FileExists() || ComboBox1->currentIndex() < 0)
        return;
    const std::string name = QStringToGb(ComboBox1->currentText());
    const PosterAccount account = accounts.Read(name);
    // The old account's plain password and login state are dropped before the new account's fields
    // are shown.
    plainPassword_.clear();
    SetLoginState("还未登陆");
    LabeledEdit1->setText(GbToQString(name));
    LabeledEdit2->setText(GbToQString(account.user));
    plainPassword_ = UnscramblePassword(account.pass, kPasswordKey);
    LabeledEdit4->setText(GbToQString(account.loginAddress));
    LabeledEdit5->setText(GbToQString(account.postAddress));
    ComboBox2->setCurrentIndex(account.type);
    SpinEdit1->setValue(account.interval);
    ShowScrambledPassword();
}

void TForm7::Button1Click()
{
    // Comes first, so that a password typed without leaving the box is the one saved.
    TakeTypedPassword();
    const std::string name = Text(LabeledEdit1);
    PosterAccountFile accounts;
    // An existing name is replaced only after a yes; a no writes nothing.
    if (accounts.Exists(name) && !host_.UserPrompts().AskYesNo(Utf8ToGb("已经存在该项,是否替换")))
        return;
    accounts.Write(name,
                   {Text(LabeledEdit2), ScramblePassword(plainPassword_, kPasswordKey), Text(LabeledEdit4),
                    Text(LabeledEdit5), ComboBox2->currentIndex(), SpinEdit1->value()});
    // Refills the list and chooses the name just saved.
    FillAccountList(name);
}

void TForm7::Button2Click()
{
    if (!host_.UserPrompts().AskYesNo(Utf8ToGb("是否确定删除")))
        return;
    PosterAccountFile accounts;
    // The name comes from the name box, not from the list's choice; the edit boxes keep their text
    // afterwards.
    accounts.Erase(Text(LabeledEdit1));
    FillAccountList({});
}

void TForm7::LabeledEdit3Enter()
{
    // The scrambled text is cleared on entry so that the user types a fresh password.
    LabeledEdit3->clear();
}

void TForm7::LabeledEdit3Exit()
{
    // Leaving an empty box keeps the current plain password; the scrambled form is shown again
    // either way.
    if (!LabeledEdit3->text().isEmpty())
        plainPassword_ = Text(LabeledEdit3);
    ShowScrambledPassword();
}

void TForm7::TakeTypedPassword()
{
    const std::string typed = Text(LabeledEdit3);
    // Text equal to shownPassword_ is the scrambled form this window put there, not something
    // typed, so only other non-empty text replaces the plain password.
    if (!typed.empty() && typed != shownPassword_) {
        plainPassword_ = typed;
        ShowScrambledPassword();
    }
}

void TForm7::ShowScrambledPassword()
{
    // Records exactly what goes into the box, which is what TakeTypedPassword compares against.
    shownPassword_ = ScramblePassword(plainPassword_, kPasswordKey);
    LabeledEdit3->setText(GbToQString(shownPassword_));
}

void TForm7::ComboBox3Select()
{
    const ReplaceRuleFile rules;
    // No rule file, or nothing chosen, leaves both memos as they are.
    if (!rules.FileExists() || ComboBox3->currentIndex() < 0)
        return;
    const ReplaceRuleSet set = rules.Read(QStringToGb(ComboBox3->currentText()));
    SetBoxText(Memo1, set.patterns);
    SetBoxText(Memo2, set.replacements);
}

void TForm7::Button4Click()
{
    std::string name;
    // A cancelled prompt or an empty name creates nothing.
    if (!host_.UserPrompts().AskText(Utf8ToGb("添加规则"), Utf8ToGb("请输入规则名称"), name) || name.empty())
        return;
    // Writes an empty set under the name at once, without the overwrite question that Button6Click
    // asks.
    ReplaceRuleFile().Write(name, {});
    Memo1->clear();
    Memo2->clear();
    // Listed once, however often the name is given.
    const QSignalBlocker quiet(ComboBox3);
    int index = ComboBox3->findText(GbToQString(name));
    if (index < 0) {
        ComboBox3->addItem(GbToQString(name));
        index = ComboBox3->count() - 1;
    }
    ComboBox3->setCurrentIndex(index);
}

void TForm7::Button5Click()
{
    // With nothing chosen, no question is asked and nothing is erased.
    if (ComboBox3->currentIndex() < 0 || !host_.UserPrompts().AskYesNo(Utf8ToGb("是否确定删除")))
        return;
    ReplaceRuleFile rules;
    rules.Erase(QStringToGb(ComboBox3->currentText()));
    // Refilled with nothing chosen; the memos keep their text.
    FillList(ComboBox3, rules.Names());
}

void TForm7::Button6Click()
{
    if (ComboBox3->currentIndex() < 0) {
        host_.UserPrompts().Inform(Utf8ToGb("请先新建或选择一个规则"));
        return;
    }
    const std::string name = QStringToGb(ComboBox3->currentText());
    ReplaceRuleFile rules;
    // Any listed name was in the file when the list was filled, so this question normally comes up
    // on every save.
    if (rules.Exists(name) && !host_.UserPrompts().AskYesNo(Utf8ToGb("已经存在该规则,是否覆盖")))
        return;
    // BoxText turns the box's lines back into the CR LF text the rule file holds.
    rules.Write(name, {BoxText(Memo1), BoxText(Memo2)});
    host_.UserPrompts().Inform(Utf8ToGb("保存成功"));
}
