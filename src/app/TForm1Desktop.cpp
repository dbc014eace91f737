// The main window's life on the desktop: the update log ("更新日志", the status bar's link to
// it, "重试失败项"), unattended updates ("更新设置") and the tray icon.
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "app/LibraryTree.h"
#include "app/StatusPanels.h"
#include "app/TForm1.h"
#include "app/TrayIcon.h"
#include "app/UpdateLogWindow.h"
#include "app/UpdateSettingsDialog.h"
#include "engine/CollectionEngine.h"
#include "engine/FailureRetry.h"
#include "engine/UpdateLog.h"
#include "engine/UpdateScheduler.h"
#include "engine/UpdateTexts.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/IniFile.h"
#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"

void TForm1::BuildDesktop()
{
    // The log item goes into whichever top-level menu has the text "查看"; if several match, the
    // last one gets it.
    for (QAction* menu : menuBar()->actions())
        if (menu->text() == QStringLiteral("查看") && menu->menu())
            UpdateLogItem = menu->menu()->addAction(QStringLiteral("更新日志"));
    // ToolButton6 must already have its drop-down menu from BuildToolbar.
    UpdateSettingsItem = ToolButton6->menu()->addAction(QStringLiteral("更新设置"));

    // The link sits in the status bar's third panel, which holds nothing else.
    FailureLink = new QLabel(StatusBar1->Panel(2));
    FailureLink->setObjectName(QStringLiteral("FailureLink"));
    FailureLink->setTextFormat(Qt::RichText);
    FailureLink->setAccessibleName(QStringLiteral("更新出错"));
    // The layout makes the link fill the third panel, 4 pixels in from each side.
    auto* linkLayout = new QHBoxLayout(StatusBar1->Panel(2));
    linkLayout->setContentsMargins(4, 0, 4, 0);
    linkLayout->addWidget(FailureLink);
    // The link stays hidden until UpdateFinished has failures to show.
    FailureLink->hide();

    logWindow_ = new UpdateLogWindow(this);
    updateLog_ = std::make_unique<UpdateLog>(ADOConnection1);
    retry_ = std::make_unique<FailureRetry>(*Engine, ADOConnection1,
                                            [this](const std::string& key) -> std::optional<TMType> {
                                                // The retry helper gets a copy of the book's current
                                                // record, or nothing when the book is no longer in
                                                // the tree.
                                                if (BookNode* node = FindBookNode(key))
                                                    return node->Record;
                                                return std::nullopt;
                                            });
    scheduler_ = std::make_unique<UpdateScheduler>(
        [] { return std::chrono::steady_clock::now(); },
        [this] { return closed_ || Engine->UpdateState != CollectionEngine::Idle; },
        [this] { UpdateWholeLibrary(); });
    scheduleTick_ = new QTimer(this);
    // Once a minute the scheduler is asked whether an update is due.
    scheduleTick_->setInterval(60 * 1000);

    QIcon icon = windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DriveNetIcon);
    tray_ = new TrayIcon(icon);

    ConnectGuarded(prompts_, UpdateLogItem, &QAction::triggered, this, [this] { ShowUpdateLog(); });
    ConnectGuarded(prompts_, UpdateSettingsItem, &QAction::triggered, this, [this] { ShowUpdateSettings(); });
    ConnectGuarded(prompts_, FailureLink, &QLabel::linkActivated, this, [this] { ShowUpdateLog(); });
    ConnectGuarded(prompts_, logWindow_, &UpdateLogWindow::RetryRequested, this,
                   [this](const UpdateLogEntries& failures) { RetryFailures(failures); });
    ConnectGuarded(prompts_, scheduleTick_, &QTimer::timeout, this, [this] { scheduler_->Tick(); });
    ConnectGuarded(prompts_, tray_, &TrayIcon::ShowRequested, this, [this] {
        // showNormal brings the window back from hidden or minimised.
        showNormal();
        raise();
        activateWindow();
    });
    ConnectGuarded(prompts_, tray_, &TrayIcon::UpdateRequested, this, [this] { UpdateWholeLibrary(); });
    ConnectGuarded(prompts_, tray_, &TrayIcon::StopRequested, this, [this] { ToolButton7Click(); });
    ConnectGuarded(prompts_, tray_, &TrayIcon::QuitRequested, this, [this] {
        // The flag is set before close() so that closeEvent skips hiding to the tray.
        quitting_ = true;
        close();
    });
}

void TForm1::StartDesktop()
{
    UpdateSchedule schedule;
    if (SettingsFile) {
        // With no settings file, the schedule keeps its defaults and keepInTray_ stays false. A
        // non-numeric "everyhours" reads as 0 through atoi.
        schedule.atStartup = SettingsFile->ReadString("update", "atstartup", "0") == "1";
        schedule.everyHours = std::atoi(SettingsFile->ReadString("update", "everyhours", "0").c_str());
        keepInTray_ = SettingsFile->ReadString("update", "keepintray", "0") == "1";
    }
    scheduler_->SetSchedule(schedule);
    tray_->SetVisible(TrayIcon::Available());
    RefreshTrayTooltip();
    scheduleTick_->start();
    // After the window has come up, so that the update is seen starting.
    QTimer::singleShot(0, this, [this] {
        ReportErrors(prompts_, [this] {
            // The start-up update is skipped if the window closed first or the database did not
            // open.
            if (!closed_ && databaseOpen_)
                scheduler_->ProgramStarted();
        });
    });
}

void TForm1::ApplyUpdateSettings(const UpdateSchedule& schedule, bool keepInTray)
{
    scheduler_->SetSchedule(schedule);
    keepInTray_ = keepInTray;
    // The values written are the ones the scheduler kept, which may differ from the values it was
    // given.
    const UpdateSchedule& kept = scheduler_->Schedule();
    // The writes stop at the first failure; a missing file, or any failed write, gives one error
    // box.
    if (!SettingsFile || !SettingsFile->WriteString("update", "atstartup", kept.atStartup ? "1" : "0") ||
        !SettingsFile->WriteString("update", "everyhours", std::to_string(kept.everyHours)) ||
        !SettingsFile->WriteString("update", "keepintray", keepInTray ? "1" : "0"))
        prompts_.ReportError(Utf8ToGb("无法写入设置文件 sysset.ini"));
}

void TForm1::ShowUpdateSettings()
{
    UpdateSettingsDialog dialog(this);
    dialog.SetValues(scheduler_->Schedule(), keepInTray_);
    if (dialog.exec() == QDialog::Accepted)
        ApplyUpdateSettings(dialog.Schedule(), dialog.KeepInTray());
}

void TForm1::ShowUpdateLog()
{
    // Without an open database the window shows an empty log rather than querying.
    logWindow_->SetEntries(databaseOpen_ ? updateLog_->Load() : UpdateLogEntries{});
    logWindow_->show();
    logWindow_->raise();
}

void TForm1::RetryFailures(const UpdateLogEntries& failures)
{
    // A retry asked for during an update is ignored.
    if (Engine->UpdateState != CollectionEngine::Idle)
        return;
    if (!retry_->Start(failures))
        ShowStatus(0, Utf8ToGb("没有需要重试的失败项"));
}

void TForm1::UpdateWholeLibrary()
{
    // Nothing starts once the window is closing, or while any update is running.
    if (closed_ || Engine->UpdateState != CollectionEngine::Idle)
        return;
    std::vector<TMType> books;
    // Null category slots and any children that are not books are skipped.
    for (QTreeWidgetItem* category : CategoryNodes)
        for (int i = 0; category && i < category->childCount(); ++i)
            if (BookNode* book = AsBook(category->child(i)))
                books.push_back(book->Record);
    // The scheduler is told before the books are queued.
    scheduler_->UpdateStarted();
    Engine->QueueBooks(books, false);
}

void TForm1::UpdateFinished(const UpdateSummary& summary)
{
    if (databaseOpen_ && !updateLog_->Record(summary.failures))
        ShowStatus(0, Utf8ToGb("无法保存更新日志: ") + ADOConnection1.EngineMessage());
    const std::string link = FailureLinkText(summary);
    FailureLink->setVisible(!link.empty());
    // The href is only a marker: any activation of the link opens the log.
    FailureLink->setText(QStringLiteral("<a href=\"log\">%1</a>").arg(GbToUtf8(link).c_str()));
    tray_->UpdateEnded(summary);
    RefreshTrayTooltip();
    if (logWindow_->isVisible())
        logWindow_->SetEntries(updateLog_->Load());
    if (summary.stopped)
        retry_->Cancel();
    else if (retry_->Running())
        // After the engine has left the call that reported this end.
        QTimer::singleShot(0, this, [this] { ReportErrors(prompts_, [this] { retry_->Continue(); }); });
}

int TForm1::TotalUnread() const
{
    int total = 0;
    for (QTreeWidgetItem* category : CategoryNodes)
        for (int i = 0; category && i < category->childCount(); ++i)
            if (BookNode* book = AsBook(category->child(i)))
                total += book->Record.unread;
    // This is the sum of the unread counts of all book nodes under the three categories.
    return total;
}

void TForm1::RefreshTrayTooltip()
{
    // Nothing happens before BuildDesktop has made the tray.
    if (tray_)
        tray_->SetUnread(TotalUnread());
}
