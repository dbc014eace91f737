// The rule editor's trial ("试采"), its proposals ("自动识别") and the site's options. The work
// runs on a thread of its own so that the window stays live; "停止" or closing the window
// cancels it.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <thread>

#include "net/HttpTransport.h"
#include "net/ProxySettings.h"
#include "net/SiteOptions.h"
#include "rules/RuleTrial.h"
#include "rules/TForm3.h"
#include "rules/TrialFetch.h"
#include "toolkit/AppDir.h"
#include "toolkit/IniFile.h"
#include "toolkit/MyFunction.h"
#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"

// One trial run: the page source, the RuleTrial working over it and the thread running it. Members
// are built in declaration order, so source exists before trial takes a reference to it.
struct TForm3::TrialJob {
    HttpPageSource source;
    RuleTrial trial;
    std::thread thread;

    TrialJob(HttpSettings settings, std::chrono::milliseconds interval, std::string chapterIdHost)
        : source(std::move(settings), interval), trial(source, std::move(chapterIdHost))
    {}
    // Cancel first, so that the join waits only for the worker to notice and stop. The body runs
    // before the members go, so the thread has ended before trial and source are destroyed.
    ~TrialJob()
    {
        trial.Cancel();
        if (thread.joinable())
            thread.join();
    }
};

namespace {

// Index of the "自定义" item, after every built-in choice; for example, three choices give index 3.
int CustomAgentIndex()
{
    return static_cast<int>(UserAgentChoices().size());
}

}  // namespace

// The rule as the fields hold it now, saved or not; the name (fields_[0]) takes no part in a
// trial.
TMGzin TForm3::RuleInFields() const
{
    TMGzin rule;
    rule.yuming = FieldValue(fields_[1]);
    rule.mlstart = FieldValue(fields_[2]);
    rule.mlend = FieldValue(fields_[3]);
    rule.nrstart = FieldValue(fields_[4]);
    rule.nrend = FieldValue(fields_[5]);
    rule.delword = FieldValue(fields_[6]);
    rule.dellink = FieldValue(fields_[7]);
    return rule;
}

// Fills the site controls from the stored options for host, or from defaults when host is empty.
void TForm3::ShowSiteOptions(const std::string& host)
{
    const SiteOptions options = host.empty() ? SiteOptions{} : SiteOptionsFile::InAppDir().Read(host);
    // The min keeps a stored interval within the spin box's range before the cast to int.
    SpinEdit1->setValue(
        static_cast<int>(std::min<long long>(options.interval.count(), SpinEdit1->maximum())));
    // An empty agent selects item 0. A non-empty one starts as custom and becomes a built-in item
    // only when it equals that item's agent exactly.
    int choice = options.userAgent.empty() ? 0 : CustomAgentIndex();
    for (int i = 0; i < CustomAgentIndex(); ++i)
        if (!options.userAgent.empty() &&
            options.userAgent == UserAgentChoices()[static_cast<std::size_t>(i)].agent)
            choice = i;
    ComboBox1->setCurrentIndex(choice);
    Edit8->setText(choice == CustomAgentIndex() ? GbToQString(options.userAgent) : QString());
    std::string lines;
    for (const std::string& line : options.headers)
        lines += line + "\n";
    Memo4->setPlainText(GbToQString(lines));
    // A page of the site to try the rule on: the one used last, else the site's front page.
    const std::string address = !options.testAddress.empty() ? options.testAddress
                                : host.empty()               ? std::string()
                                                             : "http://" + host + "/";
    Edit7->setText(GbToQString(address));
}

// The reverse of ShowSiteOptions, reading the controls without saving anything. Item 0 leaves the
// agent empty, the form that ShowSiteOptions maps back to item 0.
SiteOptions TForm3::SiteOptionsInFields() const
{
    SiteOptions options;
    options.interval = std::chrono::milliseconds(SpinEdit1->value());
    const int choice = ComboBox1->currentIndex();
    if (choice == CustomAgentIndex())
        options.userAgent = QStringToGb(Edit8->text().trimmed());
    else if (choice > 0)
        options.userAgent = UserAgentChoices()[static_cast<std::size_t>(choice)].agent;
    // Blank and space-only lines are dropped, and each kept line is trimmed.
    for (const QString& line : Memo4->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            options.headers.push_back(QStringToGb(line.trimmed()));
    const std::string address = QStringToGb(Edit7->text().trimmed());
    const std::string host = FieldValue(fields_[1]);
    // The proposed front page is not worth remembering.
    if (address != "http://" + host + "/")
        options.testAddress = address;
    return options;
}

// A changed host has its old entry erased first. An empty host keeps nothing, and default options
// erase the entry instead of writing it. Only a failed Write returns false.
bool TForm3::SaveSiteOptions(const std::string& previousHost, const std::string& host,
                             const SiteOptions& options)
{
    SiteOptionsFile file = SiteOptionsFile::InAppDir();
    if (!previousHost.empty() && previousHost != host)
        file.Erase(previousHost);
    if (host.empty())
        return true;
    if (options.IsDefault()) {
        file.Erase(host);  // nothing to keep; a host the file cannot name has no section anyway
        return true;
    }
    return file.Write(host, options);
}

bool TForm3::TrialRunning() const
{
    // A job exists from StartTrial until FinishTrial resets it, which covers the time until the
    // result is shown.
    return trial_ != nullptr;
}

void TForm3::Button6Click()
{
    StartTrial(false);
}

void TForm3::Button7Click()
{
    StartTrial(true);
}

void TForm3::Button8Click()
{
    StopTrial();
}

// Starts a new rule if none is being entered, with its name and host taken from the address. Shows
// that host's stored options, then sets the address itself as the test page in place of the
// proposed front page, and starts a proposal.
void TForm3::ProposeFor(const std::string& contentsAddress)
{
    if (!EnteringNewRule()) {
        rules_.Insert();
        ShowCurrentRule();
        Button5->show();
        FollowCurrentRule();
    }
    const std::string host = UrlHost(contentsAddress);
    Edit1->setText(GbToQString(host));
    Edit2->setText(GbToQString(host));
    ShowSiteOptions(host);
    Edit7->setText(GbToQString(contentsAddress));
    StartTrial(true);
}

void TForm3::StartTrial(bool propose)
{
    // One trial at a time; ProposeFor reaches here even while the buttons are disabled.
    if (TrialRunning())
        return;
    const std::string address = QStringToGb(Edit7->text().trimmed());
    // Without a usable address, a hint is shown and TrialFinished is emitted at once, with no job
    // started.
    if (address.empty() || UrlHost(address).empty()) {
        Memo3->setPlainText(QStringLiteral("请在“测试地址”中填写该站点一本书的目录页地址"));
        emit TrialFinished();
        return;
    }
    // Fetched as an update fetches: the user's proxy and this site's options as they stand in
    // the fields, saved or not.
    const TIniFile settingsFile(AppDir() + "sysset.ini");
    HttpSettings settings;
    settings.proxy = LoadProxySettings(settingsFile);
    const SiteOptions site = SiteOptionsInFields();
    site.ApplyTo(settings);
    trial_ = std::make_shared<TrialJob>(std::move(settings), site.interval,
                                        settingsFile.ReadString("engine", "chapteridhost", ""));
    Memo3->setPlainText(propose ? QStringLiteral("正在自动识别...") : QStringLiteral("正在试采..."));
    Button6->setEnabled(false);
    Button7->setEnabled(false);
    Button8->setEnabled(true);

    // Read on the window's thread and captured by value, so the worker never touches a widget.
    const TMGzin rule = RuleInFields();
    const int chapter = SpinEdit2->value() - 1;
    TrialJob* job = trial_.get();
    // The raw job pointer stays valid for the thread's whole life, because destroying the job
    // joins the thread first.
    job->thread = std::thread([this, job, rule, address, propose, chapter] {
        if (propose) {
            ProposalReport report = job->trial.Propose(address);
            // The report moves into a queued call, so ProposalDone runs on the window's thread;
            // this post is the worker's last act.
            QMetaObject::invokeMethod(
                this, [this, report = std::move(report)] { ProposalDone(report); }, Qt::QueuedConnection);
        } else {
            TrialReport report = job->trial.Run(rule, address, chapter);
            QMetaObject::invokeMethod(
                this, [this, report = std::move(report)] { TrialDone(report); }, Qt::QueuedConnection);
        }
    });
}

void TForm3::TrialDone(const TrialReport& report)
{
    Memo3->setPlainText(GbToQString(TrialReportText(report)));
    FinishTrial();
}

// On success, only the four marker fields change and the pattern fields are emptied, leaving the
// name and host; nothing is stored until "确定". On failure the fields stay untouched.
void TForm3::ProposalDone(const ProposalReport& report)
{
    std::string text;
    if (report.proposed) {
        // Into the fields, as if typed: the user checks the trial below and saves with "确定".
        Edit3->setText(GbToQString(report.rule.mlstart));
        Edit4->setText(GbToQString(report.rule.mlend));
        Edit5->setText(GbToQString(report.rule.nrstart));
        Edit6->setText(GbToQString(report.rule.nrend));
        Memo1->setPlainText(QString());
        Memo2->setPlainText(QString());
        text = Utf8ToGb("已识别出规则，请检查下面的试采结果后按“确定”保存。\r\n\r\n") +
               TrialReportText(report.trial);
    } else {
        text = Utf8ToGb("无法自动识别: ") + report.reason + Utf8ToGb("\r\n没有修改规则。");
    }
    Memo3->setPlainText(GbToQString(text));
    FinishTrial();
}

void TForm3::FinishTrial()
{
    // Destroying the job joins its thread, which returns at once here.
    trial_.reset();  // the thread has ended: its last act was to post this call
    Button6->setEnabled(true);
    Button7->setEnabled(true);
    Button8->setEnabled(false);
    emit TrialFinished();
}

// Only asks the trial to stop. The job and the disabled buttons stay until the worker posts its
// result and FinishTrial runs; the closeEvent path calls this as well.
void TForm3::StopTrial()
{
    if (trial_)
        trial_->trial.Cancel();
}
