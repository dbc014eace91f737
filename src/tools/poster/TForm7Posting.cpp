// The poster window's login, run and stop. The requests go on the session's worker thread; the
// window only changes its state when they start and when they report back.
#include "tools/poster/TForm7.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"
#include "tools/common/StoredChapters.h"
#include "tools/common/ToolHost.h"
#include "tools/poster/PosterRun.h"
#include "tools/poster/PosterSession.h"

namespace {

std::vector<PosterChapter> Chapters(const std::vector<ChapterRow>& rows)
{
    std::vector<PosterChapter> chapters;
    chapters.reserve(rows.size());
    for (const ChapterRow& row : rows)
        chapters.push_back({row.address, row.namec});
    return chapters;
}

}  // namespace

void TForm7::Button3Click()
{
    if (ComboBox2->currentIndex() != 0)  // only Discuz! 7.2 is known
        return;
    TakeTypedPassword();
    if (!session_->StartLogin(Text(LabeledEdit4), Text(LabeledEdit2), plainPassword_))
        return;
    // Changed once the login is on its way, so that a failure to start leaves nothing behind.
    Button3->setEnabled(false);
    SetLoginState("登陆中请等待");
}

void TForm7::LoginFinished(int result, const std::string& error)
{
    Button3->setEnabled(!running_);
    switch (result) {
    case PosterSession::LoginSucceeded:
        SetLoginState("登陆成功");
        AppendLog(Utf8ToGb("登陆成功"));
        break;
    case PosterSession::LoginFailed: SetLoginState("登陆失败"); break;
    case PosterSession::LoginLockedOut: {
        // Not a wrong password this time: the forum takes no login for a while, and trying
        // again at once only prolongs it.
        SetLoginState("登陆失败");
        const std::string why = Utf8ToGb("登录失败次数过多, 论坛暂时不允许登录: ") +
                                (error.empty() ? Utf8ToGb("请 15 分钟后再试") : error);
        AppendLog(why);
        host_.UserPrompts().Inform(why);
        break;
    }
    default:
        SetLoginState("登陆错误");
        // Why, for the user; the text never holds what was sent.
        AppendLog(Utf8ToGb("登陆错误: ") + error);
        host_.UserPrompts().Inform(Utf8ToGb("登陆错误"));
        break;
    }
}

void TForm7::Button7Click()
{
    if (LoginState() != Utf8ToGb("登陆成功")) {
        host_.UserPrompts().Inform(Utf8ToGb("请先登陆"));
        return;
    }
    if (running_)
        return;
    PosterRunSettings settings;
    settings.bookKey = book_.id;
    settings.postAddress = Text(LabeledEdit5);
    settings.patterns = BoxText(Memo1);
    settings.replacements = BoxText(Memo2);
    settings.removeBlankLines = CheckBox1->isChecked();
    settings.postIntervalSeconds = SpinEdit1->value();
    // A pattern the engine rejects would fail every chapter: say so before anything is sent.
    CheckReplacePatterns(settings.patterns);
    settings.chapters = Chapters(RadioButton1->isChecked() ? BookChapters(host_.Database(), book_.id)
                                                           : host_.SelectedChapters());

    if (!session_->StartRun(std::move(settings)))
        return;
    // What the run reports arrives later, as queued calls.
    running_ = true;
    Button7->setEnabled(false);
    Button3->setEnabled(false);
    Button8->setText(QStringLiteral("停止"));
    Memo3->clear();
}

void TForm7::RunFinished()
{
    running_ = false;
    Button7->setEnabled(true);
    Button3->setEnabled(!session_->Busy());
    Button8->setText(QStringLiteral("退出"));
    AppendLog(Utf8ToGb("全部完成"));
}

void TForm7::Button8Click()
{
    if (StopOffered())
        Stop();
    else
        close();
}

bool TForm7::StopOffered() const
{
    return running_ && Button8->text() == QStringLiteral("停止");
}

void TForm7::Stop()
{
    session_->Stop();
    AppendLog(Utf8ToGb("停止发帖"));
    Button8->setText(QStringLiteral("退出"));
    // "开始" comes back when the run has ended, a moment later: the aborted request fails at once.
}
