// The main window: construction, the handlers' wiring, the reader's host, closing.
#include "app/TForm1.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

#include "app/LibraryTree.h"
#include "app/Skins.h"
#include "app/StatusPanels.h"
#include "app/TrayIcon.h"
#include "db/DbFile.h"
#include "engine/CollectionEngine.h"
#include "engine/FailureRetry.h"
#include "engine/UpdateLog.h"
#include "engine/UpdateScheduler.h"
#include "reader/TReaderView.h"
#include "toolkit/ErrorReport.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/IniFile.h"

// The order of the steps matters. Engine is built first, because BuildDesktop hands *Engine to the
// retry helper and the scheduler. BuildDesktop in turn needs the toolbar, the menus and the status
// bar that the earlier builders make. StartDesktop runs last because it uses the scheduler_ and
// tray_ that BuildDesktop creates.
TForm1::TForm1(Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), prompts_(prompts), skins_(std::make_unique<SkinManager>())
{
    setObjectName(QStringLiteral("Form1"));
    Engine = std::make_unique<CollectionEngine>(*this, ADOConnection1);
    BuildToolbar();
    BuildMenus();
    BuildWorkArea();
    BuildTreeMenu();
    ConnectHandlers();
    BuildDesktop();
    FormCreate();
    ShowEngineRunning(false);
    StartDesktop();
}

TForm1::~TForm1()
{
    // tray_ is made in BuildDesktop from an icon alone, with no parent widget, so the window
    // deletes it itself.
    delete tray_;
    // The reader view shows ADODataSet1; it must go before the database members do.
    delete ReaderView;
}

template <class Sender, class Signal, class Handler>
void TForm1::On(Sender* sender, Signal signal, Handler handler)
{
    // The window is passed as the context object, so each connection is dropped when the window
    // goes away.
    ConnectGuarded(prompts_, sender, signal, this, handler);
}

void TForm1::ConnectHandlers()
{
    On(ToolButton1, &QToolButton::clicked, [this] { ToolButton1Click(); });
    On(ToolButton2, &QToolButton::clicked, [this] { ToolButton2Click(); });
    On(ToolButton3, &QToolButton::clicked, [this] { ToolButton3Click(); });
    On(ToolButton4, &QToolButton::clicked, [this] { ToolButton4Click(); });
    // XT1 opens the same TXT dialog as ToolButton4, and N6, N5 and N32 below share their toolbar
    // buttons' handlers in the same way.
    On(XT1, &QAction::triggered, [this] { ToolButton4Click(); });
    On(ToolButton6, &QToolButton::clicked, [this] { ToolButton6Click(); });
    On(N6, &QAction::triggered, [this] { ToolButton6Click(); });
    On(ToolButton7, &QToolButton::clicked, [this] { ToolButton7Click(); });
    On(ToolButton8, &QToolButton::clicked, [this] { ToolButton8Click(); });
    On(N14, &QAction::triggered, [this] { N14Click(); });
    On(N33, &QAction::triggered, [this] { N33Click(); });
    On(N35, &QAction::triggered, [this] { N35Click(); });
    // This fires on press rather than on click, so the skin menu opens as soon as the mouse button
    // goes down.
    On(SkinButton, &QToolButton::pressed, [this] { sSkinProvider1TitleButtons0MouseDown(); });
    for (QAction* item : SkinMenu->actions()) {
        const std::string name = item->text().toStdString();
        // The item's text is copied once, at wiring time, and becomes the skin name, so renaming
        // the action later does not change which skin it picks.
        On(item, &QAction::triggered, [this, name] { ChooseSkin(name); });
    }
    On(skins_.get(), &SkinManager::AfterChange, [this] { sSkinManager1AfterChange(); });

    On(TreeView1, &LibraryTree::MouseDown,
       [this](Qt::MouseButton button, const QPoint& at) { TreeView1MouseDown(button, at); });
    On(TreeView1, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* n) { TreeView1Expanded(n); });
    On(TreeView1, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* n) { TreeView1Collapsed(n); });
    On(N2, &QAction::triggered, [this] { RunUpdateCommand(false); });
    On(N3, &QAction::triggered, [this] { RunUpdateCommand(true); });
    On(N5, &QAction::triggered, [this] { ToolButton3Click(); });
    On(N32, &QAction::triggered, [this] { ToolButton2Click(); });

    reportTick_ = new QTimer(this);
    reportTick_->setSingleShot(true);
    // The timer is single-shot, so each start gives at most one ShowHeldReports, 100 ms later;
    // reports that arrive in between are shown together.
    reportTick_->setInterval(100);
    On(reportTick_, &QTimer::timeout, [this] { ShowHeldReports(); });

    On(ReaderView, &TReaderView::PageTitleChanged,
       [this](const QString& title) { WebBrowser1TitleChange(title); });
}

// --- the reader's host ---------------------------------------------------------------------

TMType* TForm1::CurrentBook()
{
    // This points into the selected node's record, so it stays valid only while that node exists,
    // and it is null when no book is selected.
    return CurrentBookNode ? &CurrentBookNode->Record : nullptr;
}

void TForm1::UpdateCurrentBookUnread(int delta)
{
    UpdateUnreadCount(CurrentBookNode, delta);
}

// --- the output tools' host ---------------------------------------------------------------

void TForm1::ShowStatus(int panel, const std::string& text)
{
    if (engineRunning_) {
        // While an update runs, the text is kept per panel in heldReports_ and painted later by
        // the report tick, so a burst of reports costs one repaint.
        heldReports_.Status(panel, text);
        HoldReport();
        return;
    }
    // Nothing held may overwrite a later text.
    ShowHeldReports();
    StatusBar1->SetPanelText(panel, text);
}

std::vector<ChapterRow> TForm1::SelectedChapters()
{
    std::vector<ChapterRow> chapters;
    // An inactive data set yields an empty list rather than an error.
    if (!ADODataSet1.Active())
        return chapters;
    auto column = [this](int row, const char* name) {
        const int index = ADODataSet1.FieldIndex(name);
        // A column the data set lacks reads as an empty string.
        return index < 0 ? std::string() : ADODataSet1.Value(row, index);
    };
    for (int row : ReaderView->SelectedChapterRows()) {
        // Selected rows outside the data set's current records are skipped.
        if (row < 0 || row >= ADODataSet1.RecordCount())
            continue;
        ChapterRow chapter;
        chapter.address = column(row, "address");
        chapter.addressb = column(row, "addressb");
        chapter.namec = column(row, "namec");
        chapter.nameb = column(row, "nameb");
        chapter.name = column(row, "name");
        chapter.dtime = column(row, "dtime");
        // atoi turns an empty or non-numeric cell into 0; for example, a missing "type" column
        // gives type 0.
        chapter.type = std::atoi(column(row, "type").c_str());
        chapter.typeb = std::atoi(column(row, "typeb").c_str());
        chapters.push_back(std::move(chapter));
    }
    return chapters;
}

// --- closing -------------------------------------------------------------------------------

void TForm1::ToolButton8Click()
{
    if (prompts_.AskYesNo(Utf8ToGb("确认退出吗?")))
        close();
}

bool TForm1::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QMainWindow::event(event);
    // The window's repaint: its widgets painted, then the whole window composed and shown.
    const auto start = EngineReports::Clock::now();
    const bool handled = QMainWindow::event(event);
    // Only the window's own repaint is timed. Its duration goes to heldReports_, which stretches
    // ReportInterval when painting is slow.
    heldReports_.NotePaint(EngineReports::Clock::now() - start);
    return handled;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // With the tray kept, closing only hides the window; "退出" in the tray's menu ends it.
    if (keepInTray_ && tray_ && TrayIcon::Available() && !quitting_ && !closed_) {
        hide();
        event->ignore();
        return;
    }
    // Closing is never refused.
    ReportErrors(prompts_, [this] { FormClose(); });
    event->accept();
    emit Closed();
}

void TForm1::FormClose()
{
    // closed_ makes the shutdown run once; the scheduler and UpdateWholeLibrary also read it to
    // refuse new updates.
    if (closed_)
        return;
    closed_ = true;
    // The download in flight is aborted and its thread ended before anything else closes.
    Engine->Shutdown();
    reportTick_->stop();
    // Whatever reports are still held are taken here and never painted.
    heldReports_.Take(EngineReports::Clock::now());
    if (scheduleTick_)
        scheduleTick_->stop();
    // Compaction needs the file to itself. A file that did not open is left exactly as it is.
    ADODataSet1.Close();
    ADOQuery1.Close();
    ADOQuery2.Close();
    ADOConnection1.Close();
    if (databaseOpen_)
        CompactDatabaseFile(DatabasePath, kDatabasePassword);
    SettingsFile.reset();
}
