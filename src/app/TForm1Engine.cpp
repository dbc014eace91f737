// The main window's side of the collection engine: the update commands of the tree and the
// chapter grid, "停止更新", and what the engine shows in the window (status, busy books,
// unread counts, the grid, the enabled commands).
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "app/AppIcons.h"
#include "app/LibraryTree.h"
#include "app/StatusPanels.h"
#include "app/TForm1.h"
#include "app/TrayIcon.h"
#include "engine/CollectionEngine.h"
#include "reader/TReaderView.h"
#include "toolkit/Prompts.h"

// Passes the engine's UpdateState through unchanged; TreeView1MouseDown opens the tree menu only
// while that value is 0.
int TForm1::EngineState() const
{
    return Engine->UpdateState;
}

// Chooses its books from N1's title, which TreeView1MouseDown sets. "更新" means only the current
// book. Any other title means every book child of the current category, and children that are not
// books are skipped. When no node is set, the engine gets an empty list.
void TForm1::RunUpdateCommand(bool contentsOnly)
{
    // The submenu's caption says what the menu was opened on: a book, or a category.
    std::vector<TMType> books;
    if (N1->title() == QStringLiteral("更新")) {
        if (CurrentBookNode)
            books.push_back(CurrentBookNode->Record);
    } else if (CurrentCategoryNode) {
        for (int i = 0; i < CurrentCategoryNode->childCount(); ++i)
            if (BookNode* book = AsBook(CurrentCategoryNode->child(i)))
                books.push_back(book->Record);
    }
    Engine->QueueBooks(books, contentsOnly);
}

void TForm1::ToolButton7Click()
{
    // ShowHeldReports then runs at once instead of waiting for reportTick_, and it stops that
    // timer first.
    Engine->StopUpdate();
    // The user sees at once that the command was taken.
    ShowHeldReports();
}

void TForm1::RunChapterEngineCommand(ChapterEngineCommand command)
{
    // Every command works on the book the tree last made current; without one, nothing is sent.
    if (!CurrentBookNode)
        return;
    // The record is copied, so changes made to the node afterwards do not reach the call below.
    const TMType book = CurrentBookNode->Record;
    switch (command) {
    // Only this command carries rows: the chapters selected in the reader's grid. RegenerateList
    // passes only the book's key.
    case ChapterEngineCommand::RefetchSelected: Engine->RefetchChapters(book, SelectedChapters()); break;
    case ChapterEngineCommand::RefetchBlank: Engine->RefetchBlankChapters(book); break;
    case ChapterEngineCommand::RefetchMissingPictures: Engine->RefetchChaptersMissingPictures(book); break;
    case ChapterEngineCommand::RegenerateList: Engine->RebuildTocPage(book.id); break;
    }
}

// --- EngineHost ---------------------------------------------------------------------------

BookNode* TForm1::FindBookNode(const std::string& bookKey) const
{
    // A linear scan over the direct children of every category, skipping empty category slots; the
    // first book with a matching key is returned.
    for (QTreeWidgetItem* category : CategoryNodes) {
        if (!category)
            continue;
        for (int i = 0; i < category->childCount(); ++i) {
            BookNode* book = AsBook(category->child(i));
            if (book && book->Record.id == bookKey)
                return book;
        }
    }
    return nullptr;
}

bool TForm1::HasBook(const std::string& bookKey)
{
    return FindBookNode(bookKey) != nullptr;
}

void TForm1::MarkBusyBook(const std::string& bookKey)
{
    // An empty key, or a key that matches no book, clears the busy pictures and sets no new ones.
    BookNode* next = bookKey.empty() ? nullptr : FindBookNode(bookKey);
    QTreeWidgetItem* nextCategory = next ? next->parent() : nullptr;
    // The previous book is found again by its key rather than kept as a pointer, so a book deleted
    // meanwhile is simply not found.
    if (BookNode* previous = busyBookKey_.empty() ? nullptr : FindBookNode(busyBookKey_))
        SetNodePictures(previous, PictureClosedBook, PictureOpenBook);
    // The old category is reset only when the next book lies in another category, so it keeps its
    // updating picture while the engine stays inside it.
    if (busyCategory_ && busyCategory_ != nextCategory)
        SetNodePictures(busyCategory_, PictureClosedFolder, PictureClosedFolder);
    // Only a key that was found is remembered.
    busyBookKey_ = next ? bookKey : std::string();
    busyCategory_ = nextCategory;
    if (next) {
        SetNodePictures(next, PictureUpdating, PictureUpdating);
        SetNodePictures(nextCategory, PictureUpdating, PictureUpdating);
    }
}

// AddUnread and the two callbacks below only record into heldReports_ and leave it to HoldReport
// to decide when the window shows the change.
void TForm1::AddUnread(const std::string& bookKey, int delta)
{
    heldReports_.Unread(bookKey, delta);
    HoldReport();
}

void TForm1::ChaptersChanged(const std::string& bookKey)
{
    heldReports_.ChaptersChanged(bookKey);
    HoldReport();
}

void TForm1::ChapterStateChanged(const std::string& bookKey, const std::string& chapterAddress)
{
    heldReports_.ChapterChanged(bookKey, chapterAddress);
    HoldReport();
}

void TForm1::HoldReport()
{
    // Outside an update reports are rare; they are shown at once, after what is held.
    if (!engineRunning_) {
        ShowHeldReports();
        return;
    }
    // While the tick is running, the report just held waits for it.
    if (reportTick_->isActive())
        return;
    // Wait returns the time left before the next batch may be shown. Zero shows the batch now. Any
    // other value is rounded up to whole milliseconds so the timer never fires early, e.g. 2.3 ms
    // becomes 3 ms.
    const auto wait = heldReports_.Wait(EngineReports::Clock::now());
    if (wait == EngineReports::Clock::duration::zero())
        ShowHeldReports();
    else
        reportTick_->start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void TForm1::ShowHeldReports()
{
    // Stopped first, so a direct flush (the stop button, the end of an update) is not followed by
    // a timed one.
    reportTick_->stop();
    if (heldReports_.Empty())
        return;
    const EngineReports::Batch batch = heldReports_.Take(EngineReports::Clock::now());
    for (const auto& [panel, text] : batch.statuses)
        StatusBar1->SetPanelText(panel, text);
    for (const auto& [bookKey, delta] : batch.unread) {
        // A zero delta would mean a recount.
        if (delta == 0)
            continue;
        // A book deleted since its report was held is not found, and its delta is dropped.
        if (BookNode* book = FindBookNode(bookKey))
            UpdateUnreadCount(book, delta);
    }
    const std::string shown = CurrentBookNode ? CurrentBookNode->Record.id : std::string();
    // Reloads and row refreshes concern only the book shown in the reader. With no current book
    // they are discarded; statuses and unread counts have already been applied.
    if (shown.empty())
        return;
    for (const std::string& bookKey : batch.reloads)
        if (bookKey == shown)
            ReaderView->RefreshChapters();
    // The rows are gathered so the grid gets one refresh call for all changed chapters of the
    // shown book.
    std::vector<std::string> addresses;
    for (const auto& [bookKey, address] : batch.rows)
        if (bookKey == shown)
            addresses.push_back(address);
    if (!addresses.empty())
        ReaderView->RefreshChapterRows(addresses);
}

void TForm1::ShowEngineRunning(bool running)
{
    // While an update runs, the update submenu and the grid's refetch menu are disabled and only
    // 停止更新 is enabled.
    N1->menuAction()->setEnabled(!running);
    ReaderView->EnableRefetchMenu(!running);
    ToolButton7->setEnabled(running);
    // Set before the flush, so any report that arrives afterwards is shown at once rather than
    // timed.
    engineRunning_ = running;
    // The last state of an update is shown exactly, and at once.
    if (!running)
        ShowHeldReports();
    if (Tray())
        Tray()->SetUpdating(running);
}

void TForm1::EnableStopCommand(bool enabled)
{
    // Changes only the stop button; the update menus and engineRunning_ keep the state
    // ShowEngineRunning gave them.
    ToolButton7->setEnabled(enabled);
}

void TForm1::Inform(const std::string& text)
{
    prompts_.Inform(text);
}

void TForm1::ReportError(const std::string& text)
{
    prompts_.ReportError(text);
}

void TForm1::ShowPage(const std::string& path)
{
    ReaderView->NavigateTo(path);
}
