// The reader's commands: showing chapters, paging, the contents page, the outside browser.
#include <QSplitter>
#include <QSplitterHandle>

#include <cstdlib>
#include <filesystem>

#include "db/DbDataSet.h"
#include "db/DbError.h"
#include "db/LibraryFiles.h"
#include "reader/ChapterDataSet.h"
#include "reader/ChapterGrid.h"
#include "reader/ChapterMenu.h"
#include "reader/ReaderBrowser.h"
#include "reader/ReaderHost.h"
#include "reader/ReadingToolbar.h"
#include "reader/TReaderViewImpl.h"
#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"

void TReaderView::Impl::Navigate(const QUrl& url)
{
    // All navigation inside the reading pane goes through this one call.
    browser->setUrl(url);
}

void TReaderView::Impl::MarkCurrentRead(bool quiet)
{
    const int row = chapters.RecNo();
    // Only a row whose type is above 0 and whose typeb is below 1 is marked. Any other row returns
    // with no write and no count change.
    if (row < 0 || ChapterNumberField(chapters, row, "type") <= 0 ||
        ChapterNumberField(chapters, row, "typeb") >= 1)
        return;
    // typeb is written through the data set's edit-post cycle. On failure the edit is cancelled,
    // so the data set does not stay in edit mode.
    try {
        chapters.Edit();
        chapters.SetField("typeb", SqlValue(1LL));
        chapters.Post();
    } catch (const DbError& e) {
        chapters.Cancel();
        if (!quiet)
            host.UserPrompts().ReportError(e.what());
        return;
    }
    // Reached only after the post succeeded, so the unread count drops by exactly one.
    host.UpdateCurrentBookUnread(-1);
}

void TReaderView::Impl::ShowClickedChapter(int row)
{
    if (!HasChapters(chapters) || row < 0 || row >= chapters.RecordCount())
        return;
    // The data set's current row must follow, because MarkCurrentRead works on RecNo.
    if (chapters.RecNo() != row)
        chapters.SetRecNo(row);
    // A row with type 0 or below shows a blank page, stays unread, and leaves
    // currentChapterAddress unchanged.
    if (ChapterNumberField(chapters, row, "type") <= 0) {
        Navigate(QUrl(QStringLiteral("about:blank")));
        return;
    }
    // Kept for opening the chapter in the outside browser.
    currentChapterAddress = ChapterField(chapters, row, "addressb");
    view.NavigateTo(
        ChapterPagePath(ChapterField(chapters, row, "name"), ChapterField(chapters, row, "address")));
    MarkCurrentRead(false);
}

void TReaderView::Impl::PageChapter(int step, bool quiet)
{
    if (!HasChapters(chapters))
        return;
    // A false result at either end is ignored. The shown row is then the one still selected.
    grid->MoveFocus(step);
    std::vector<int> selected = grid->SelectedRows();
    // With nothing selected, the data set's current row is used instead.
    int row = selected.empty() ? chapters.RecNo() : selected.front();
    if (row < 0)
        return;
    // Paging shows the page file whatever the row's state; the browser says when it is missing.
    view.NavigateTo(
        ChapterPagePath(ChapterField(chapters, row, "name"), ChapterField(chapters, row, "address")));
    MarkCurrentRead(quiet);
}

void TReaderView::Impl::JumpToUnread()
{
    if (!HasChapters(chapters))
        return;
    try {
        for (int row = 0; row < chapters.RecordCount(); ++row) {
            // The first row whose typeb text is exactly "0". When there is none, the position is
            // left as it is.
            if (ChapterField(chapters, row, "typeb") == "0") {
                chapters.SetRecNo(row);
                grid->FocusRow(row);
                break;
            }
        }
        PageChapter(-1, true);
    } catch (...) {
        // The jump is a convenience; whatever fails here is not worth a message.
    }
}

void TReaderView::Impl::ShowContentsPage()
{
    const TMType* book = host.CurrentBook();
    if (!book || book->id.empty())
        return;
    const std::string path = BookListPagePath(book->id);
    std::error_code ignored;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    if (std::filesystem::is_regular_file(path, ignored))
        view.NavigateTo(path);
    else
        host.UserPrompts().Inform(Utf8ToGb("本书还未生成目录页"));
}

void TReaderView::Impl::OpenChapterOutside()
{
    if (currentChapterAddress.empty() || !openUrl)
        return;
    // TolerantMode accepts addresses with characters that are not strictly valid in a URL.
    openUrl(QUrl(GbToQString(currentChapterAddress), QUrl::TolerantMode));
}

void TReaderView::Impl::OpenContentsOutside()
{
    const TMType* book = host.CurrentBook();
    if (!book || book->address.empty() || !openUrl)
        return;
    openUrl(QUrl(GbToQString(book->address), QUrl::TolerantMode));
}

void TReaderView::Impl::ToggleEnlarged()
{
    enlarged = !enlarged;
    toolbar->ShowEnlarged(enlarged);
    if (enlarged) {
        // Sizes are saved only when enlarging and restored only when some were saved.
        sizesBeforeEnlarging = splitter->sizes();
        grid->hide();
        // Handle 1 sits between the grid and the reading pane.
        splitter->handle(1)->hide();
    } else {
        grid->show();
        splitter->handle(1)->show();
        if (!sizesBeforeEnlarging.isEmpty())
            splitter->setSizes(sizesBeforeEnlarging);
    }
    host.ReadingPaneEnlarged(enlarged);
}

void TReaderView::Impl::OpenChapterMenu(int row, const QPoint& globalPosition)
{
    // The engine's commands must not run into an update under way.
    if (host.EngineState() != 0)
        return;
    // The row is selected before the popup, so the menu's commands on selected rows include it.
    grid->TakeRowForMenu(row);
    menu->popup(globalPosition);
}

void TReaderView::Impl::BrowserStep(int action)
{
    // Back without history and the like are simply nothing.
    browser->triggerPageAction(static_cast<QWebEnginePage::WebAction>(action));
}
