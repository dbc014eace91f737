/*
 * Builds the reader widget. A vertical splitter holds the chapter grid on top and, below it, a
 * pane with the reading toolbar and the browser. Every grid signal, toolbar action, menu action
 * and page link signal is wired through ConnectGuarded to an Impl method, a ReadMarks call or a
 * host engine command. Impl holds the shared state: the data set, the widgets, the mark helper,
 * the current chapter address, the enlarged flag and the URL opener. The public methods mostly
 * forward to Impl. The rest reload the chapter data set, wholly or row by row, and turn a path or
 * an address into a browser URL.
 */
#include "reader/TReaderView.h"

#include <QDesktopServices>
#include <QFile>
#include <QSplitter>
#include <QVBoxLayout>

#include <unordered_set>

#include "db/DbDataSet.h"
#include "db/DbError.h"
#include "db/LibraryFiles.h"
#include "reader/ChapterDataSet.h"
#include "reader/ChapterGrid.h"
#include "reader/ChapterMenu.h"
#include "reader/ReaderBrowser.h"
#include "reader/ReaderHost.h"
#include "reader/ReaderWebPage.h"
#include "reader/ReadingToolbar.h"
#include "reader/TReaderViewImpl.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/TextCodec.h"

namespace {

constexpr int kGridHeight = 168;

}  // namespace

TReaderView::Impl::Impl(TReaderView& v, ReaderHost& h, DbDataSet& c)
    : view(v), host(h), chapters(c), marks(h, c), openUrl([](const QUrl& url) {
        // The default opener hands addresses to the desktop's default handler. SetUrlOpener can
        // replace it.
        QDesktopServices::openUrl(url);
    })
{}

TReaderView::TReaderView(ReaderHost& host, DbDataSet& chapters, QWidget* parent)
    : QWidget(parent), d(new Impl(*this, host, chapters))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    d->splitter = new QSplitter(Qt::Vertical, this);
    d->splitter->setHandleWidth(2);
    // Neither the grid nor the pane can be dragged down to zero height.
    d->splitter->setChildrenCollapsible(false);
    layout->addWidget(d->splitter);

    d->grid = new ChapterGrid(chapters, d->splitter);
    d->grid->setMinimumHeight(40);

    auto* pane = new QWidget(d->splitter);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    d->toolbar = new ReadingToolbar(pane);
    d->browser = new ReaderBrowser(pane);
    paneLayout->addWidget(d->toolbar);
    paneLayout->addWidget(d->browser, 1);

    d->splitter->addWidget(d->grid);
    d->splitter->addWidget(pane);
    // Extra height goes to the reading pane, and the grid keeps its size when the window grows.
    d->splitter->setStretchFactor(0, 0);
    d->splitter->setStretchFactor(1, 1);
    // These are starting sizes. The splitter fits them to its actual height.
    d->splitter->setSizes({kGridHeight, 1000});

    d->menu = new ChapterMenu(this);

    ChapterGrid* grid = d->grid;
    ReadingToolbar* bar = d->toolbar;
    ChapterMenu* menu = d->menu;
    // Handlers capture the raw Impl pointer, which stays valid until the destructor deletes it.
    Impl* p = d;
    // Every handler reports its own errors; none may reach the event loop.
    Prompts& prompts = host.UserPrompts();
    auto on = [this, &prompts](auto* sender, auto signal, auto handler) {
        // Each connection passes the host's prompts and this view as context to ConnectGuarded.
        ConnectGuarded(prompts, sender, signal, this, handler);
    };

    on(grid, &ChapterGrid::RowClicked, [p](int row) { p->ShowClickedChapter(row); });
    on(grid, &ChapterGrid::PriorKey, [p] { p->PageChapter(-1, false); });
    on(grid, &ChapterGrid::NextKey, [p] { p->PageChapter(+1, false); });
    // The Delete key does the same as the menu's remove entry, including the yes/no question.
    on(grid, &ChapterGrid::DeleteKeyReleased, [p] { p->marks.RemoveSelected(p->grid->SelectedRows()); });
    on(grid, &ChapterGrid::ChapterMenuWanted,
       [p](int row, const QPoint& at) { p->OpenChapterMenu(row, at); });

    on(bar->enlarge, &QAction::triggered, [p] { p->ToggleEnlarged(); });
    on(bar->back, &QAction::triggered, [p] { p->BrowserStep(QWebEnginePage::Back); });
    on(bar->forward, &QAction::triggered, [p] { p->BrowserStep(QWebEnginePage::Forward); });
    on(bar->reload, &QAction::triggered, [p] { p->BrowserStep(QWebEnginePage::Reload); });
    on(bar->home, &QAction::triggered, [this] { GoHome(); });
    on(bar->refetchChapter, &QAction::triggered,
       [p] { p->host.RunChapterEngineCommand(ChapterEngineCommand::RefetchSelected); });
    on(bar->jumpToUnread, &QAction::triggered, [p] { p->JumpToUnread(); });
    on(bar->priorChapter, &QAction::triggered, [p] { p->PageChapter(-1, false); });
    on(bar->nextChapter, &QAction::triggered, [p] { p->PageChapter(+1, false); });
    on(bar->contentsPage, &QAction::triggered, [p] { p->ShowContentsPage(); });
    // Both this action and openChapterOutside open the current chapter's address.
    on(bar->openOutside, &QAction::triggered, [p] { p->OpenChapterOutside(); });
    on(bar->openChapterOutside, &QAction::triggered, [p] { p->OpenChapterOutside(); });
    on(bar->openContentsOutside, &QAction::triggered, [p] { p->OpenContentsOutside(); });

    on(menu->jumpToUnread, &QAction::triggered, [p] { p->JumpToUnread(); });
    on(menu->markUnread, &QAction::triggered, [p] { p->marks.MarkSelectedUnread(p->grid->SelectedRows()); });
    on(menu->markRead, &QAction::triggered, [p] { p->marks.MarkSelectedRead(p->grid->SelectedRows()); });
    on(menu->markAllUnread, &QAction::triggered, [p] { p->marks.MarkAllUnread(); });
    on(menu->markAllRead, &QAction::triggered, [p] { p->marks.MarkAllRead(); });
    on(menu->markBelowUnread, &QAction::triggered, [p] { p->marks.MarkUnreadBelowCurrent(); });
    on(menu->markAboveRead, &QAction::triggered, [p] { p->marks.MarkReadAboveCurrent(); });
    on(menu->refetchContent, &QAction::triggered,
       [p] { p->host.RunChapterEngineCommand(ChapterEngineCommand::RefetchSelected); });
    on(menu->refetchBlank, &QAction::triggered,
       [p] { p->host.RunChapterEngineCommand(ChapterEngineCommand::RefetchBlank); });
    on(menu->refetchMissingPictures, &QAction::triggered,
       [p] { p->host.RunChapterEngineCommand(ChapterEngineCommand::RefetchMissingPictures); });
    on(menu->removeSelected, &QAction::triggered, [p] { p->marks.RemoveSelected(p->grid->SelectedRows()); });
    on(menu->regenerateList, &QAction::triggered,
       [p] { p->host.RunChapterEngineCommand(ChapterEngineCommand::RegenerateList); });

    // Prior and next links inside a chapter page page the grid just as the toolbar buttons do.
    ReaderWebPage* page = d->browser->ReaderPage();
    on(page, &ReaderWebPage::PriorLinkFollowed, [p] { p->PageChapter(-1, false); });
    on(page, &ReaderWebPage::NextLinkFollowed, [p] { p->PageChapter(+1, false); });
    // The browser's title changes are passed on as this view's own signal.
    connect(d->browser, &QWebEngineView::titleChanged, this, &TReaderView::PageTitleChanged);
}

std::vector<int> TReaderView::SelectedChapterRows() const
{
    return d->grid->SelectedRows();
}

TReaderView::~TReaderView()
{
    // Impl is deleted first. The widgets it points to are children of this view, and QWidget
    // deletes them afterwards.
    delete d;
}

QTableView* TReaderView::Grid() const
{
    return d->grid;
}

QWebEngineView* TReaderView::Browser() const
{
    return d->browser;
}

QSplitter* TReaderView::Splitter() const
{
    return d->splitter;
}

ReadingToolbar* TReaderView::Toolbar() const
{
    return d->toolbar;
}

ChapterMenu* TReaderView::Menu() const
{
    return d->menu;
}

void TReaderView::SetUrlOpener(UrlOpener opener)
{
    d->openUrl = std::move(opener);
}

bool TReaderView::ReadingPaneEnlarged() const
{
    return d->enlarged;
}

void TReaderView::PriorChapter()
{
    d->PageChapter(-1, false);
}

void TReaderView::NextChapter()
{
    d->PageChapter(+1, false);
}

void TReaderView::JumpToUnread()
{
    d->JumpToUnread();
}

void TReaderView::ShowBookChapters(const std::string& bookKey)
{
    OpenBookChapters(d->chapters, bookKey);
}

void TReaderView::RefreshChapters()
{
    // A closed data set is left alone.
    if (!d->chapters.Active())
        return;
    try {
        d->chapters.Refresh();
    } catch (const DbError&) {
        // The grid is left empty, as after any failed query of it.
    }
}

void TReaderView::RefreshChapterRows(const std::vector<std::string>& chapterAddresses)
{
    DbDataSet& chapters = d->chapters;
    if (!chapters.Active())
        return;
    // Rows are matched by their addressb value. Without that field nothing is refreshed.
    const int addressColumn = chapters.FieldIndex("addressb");
    if (addressColumn < 0)
        return;
    // Duplicate addresses collapse into one wanted entry.
    const std::unordered_set<std::string> wanted(chapterAddresses.begin(), chapterAddresses.end());
    std::unordered_set<std::string> found;
    std::vector<int> rows;
    for (int row = 0; row < chapters.RecordCount(); ++row) {
        std::string address = chapters.Value(row, addressColumn);
        if (wanted.count(address)) {
            rows.push_back(row);
            found.insert(std::move(address));
        }
    }
    // A wanted address with no row, such as a chapter new to the book, cannot be shown by
    // refreshing single rows, so the whole data set is reloaded. For example, wanted {x,y} and
    // found {x} reloads everything.
    if (found.size() < wanted.size()) {
        RefreshChapters();
        return;
    }
    try {
        // Each matched row is reloaded by itself. A failure on any row falls back to a full
        // reload.
        for (int row : rows)
            chapters.RefreshRow(row);
    } catch (const DbError&) {
        RefreshChapters();
    }
}

void TReaderView::EnableRefetchMenu(bool enabled)
{
    // The whole refetch submenu is switched through its menu action.
    d->menu->refetch->menuAction()->setEnabled(enabled);
}

void TReaderView::NavigateTo(const std::string& pathOrAddress)
{
    // Native paths start at the root; everything else is an address.
    if (!pathOrAddress.empty() && pathOrAddress[0] == '/')
        d->Navigate(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(pathOrAddress))));
    else
        d->Navigate(QUrl(GbToQString(pathOrAddress), QUrl::TolerantMode));
}

void TReaderView::GoHome()
{
    NavigateTo(HomePagePath());
}

std::string TReaderView::HomePagePath()
{
    return HomePageFilePath();
}

const std::string& TReaderView::CurrentChapterAddress() const
{
    return d->currentChapterAddress;
}
