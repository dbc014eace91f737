// Reading through a book: clicks, paging, the reading position, the toolbar's commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTableView>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "ReaderFixture.h"
#include "reader/ReadingToolbar.h"
#include "reader/TReaderView.h"
#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"

// Clicking a not-fetched row shows a blank page and leaves the current chapter address empty.
// Clicking a fetched row, type 1 or 2, shows its page; only if the row is unread is it written
// read with a -1.
TEST(Reading, ClickShowsStoredChaptersAndMarksThemReadOnce)
{
    // Unread stored, read stored, not fetched, unread with pictures missing.
    ReaderBook book({{1, 0}, {1, 1}, {0, 0}, {2, 0}});

    book.ClickRow(2);  // not fetched: blank page, nothing else
    EXPECT_EQ(book.ShownUrl(), QUrl("about:blank"));
    EXPECT_TRUE(book.host.deltas.empty());
    EXPECT_TRUE(book.RowIsBold(2));
    EXPECT_EQ(book.view->CurrentChapterAddress(), "");

    book.ClickRow(0);  // unread: shown, written read, count one lower
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(0));
    EXPECT_EQ(book.view->CurrentChapterAddress(), ReaderBook::Source(0));
    EXPECT_EQ(book.host.deltas, std::vector<int>({-1}));
    EXPECT_FALSE(book.RowIsBold(0));
    EXPECT_EQ(book.MarksInTable(), std::vector<int>({1, 1, 0, 0}));

    // A second click on a row now read, and a click on a row read already, send no more deltas.
    book.ClickRow(0);  // again: nothing more
    book.ClickRow(1);  // read already
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(1));
    EXPECT_EQ(book.host.deltas, std::vector<int>({-1}));

    book.ClickRow(3);  // stored with pictures missing counts as fetched
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(3));
    EXPECT_EQ(book.host.deltas, std::vector<int>({-1, -1}));
    EXPECT_EQ(book.MarksInTable(), std::vector<int>({1, 1, 0, 1}));
}

// Paging moves the current row by one and shows that row's page, but marks only fetched unread
// rows read. At either end it stays and shows the same row again. The second -1 comes from row 3,
// reached by the Right key.
TEST(Reading, PagingMovesOneRowAndStopsAtBothEnds)
{
    ReaderBook book({{1, 1}, {1, 0}, {0, 0}, {1, 0}});
    ReadingToolbar* bar = book.view->Toolbar();

    book.ClickRow(0);
    const std::string clicked = book.view->CurrentChapterAddress();
    bar->priorChapter->trigger();  // first row: stays, shows it again
    EXPECT_EQ(book.FocusedRow(), 0);
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(0));

    bar->nextChapter->trigger();  // unread: marked read on the way
    EXPECT_EQ(book.FocusedRow(), 1);
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(1));
    EXPECT_EQ(book.host.deltas, std::vector<int>({-1}));

    // Unlike a click, paging to a not-fetched row shows its page path, not about:blank.
    book.PressKey(Qt::Key_Right);  // not fetched: its page file, no read mark
    EXPECT_EQ(book.FocusedRow(), 2);
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(2));
    EXPECT_EQ(book.host.deltas, std::vector<int>({-1}));

    book.PressKey(Qt::Key_Right);
    book.PressKey(Qt::Key_Right);  // last row: stays
    EXPECT_EQ(book.FocusedRow(), 3);
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(3));
    EXPECT_EQ(book.view->Grid()->selectionModel()->selectedRows().size(), 1);

    book.PressKey(Qt::Key_Left);
    EXPECT_EQ(book.FocusedRow(), 2);
    // Up is plain grid navigation: the current row moves but row 2's page stays shown.
    book.PressKey(Qt::Key_Up);  // moves without showing
    EXPECT_EQ(book.FocusedRow(), 1);
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(2));

    EXPECT_EQ(book.host.deltas, std::vector<int>({-1, -1}));
    EXPECT_EQ(book.MarksInTable(), std::vector<int>({1, 1, 0, 1}));
    // Paging leaves the clicked chapter's address for "外部打开章节页面".
    EXPECT_EQ(book.view->CurrentChapterAddress(), clicked);
    // Paging never updates the clicked chapter's address, so the outside command opens chapter 0's
    // source.
    bar->openChapterOutside->trigger();
    ASSERT_EQ(book.opened.size(), 1u);
    EXPECT_EQ(book.opened[0], QUrl(QString::fromStdString(ReaderBook::Source(0))));
}

TEST(Reading, JumpShowsTheChapterBeforeTheFirstUnreadOne)
{
    {
        // The first unread row is row 3, so row 2 is shown. Row 2 is read already, so no delta is
        // sent.
        ReaderBook book({{1, 1}, {1, 1}, {1, 1}, {1, 0}, {1, 0}});
        book.view->Toolbar()->jumpToUnread->trigger();
        EXPECT_EQ(book.FocusedRow(), 2);
        EXPECT_EQ(book.ShownUrl(), book.PageUrl(2));
        EXPECT_TRUE(book.host.deltas.empty());
    }
    {
        // The first unread row is row 0, which has no row before it, so row 0 itself is shown and
        // marked read.
        ReaderBook book({{1, 0}, {1, 0}, {1, 1}});
        book.ClickRow(2);
        book.view->Toolbar()->jumpToUnread->trigger();
        EXPECT_EQ(book.FocusedRow(), 0);
        EXPECT_EQ(book.ShownUrl(), book.PageUrl(0));
        EXPECT_EQ(book.host.deltas, std::vector<int>({-1}));  // the first chapter is now read
        EXPECT_EQ(book.MarksInTable(), std::vector<int>({1, 0, 1}));
    }
    {
        // With nothing unread, the jump moves one row back from the clicked row 2.
        ReaderBook book({{1, 1}, {1, 1}, {1, 1}});  // nothing unread: one chapter back
        book.ClickRow(2);
        // The view's own JumpToUnread behaves like the toolbar action.
        book.view->JumpToUnread();
        EXPECT_EQ(book.FocusedRow(), 1);
        EXPECT_EQ(book.ShownUrl(), book.PageUrl(1));
    }
}

TEST(Reading, WithoutABookPagingJumpingAndTheContentsPageDoNothing)
{
    // With no book shown and the host reporting none open, every command below must leave the
    // page, counter, prompts and opener untouched.
    ReaderBook book({{1, 0}});
    book.view->ShowBookChapters("");
    book.host.bookOpen = false;
    const QUrl before = book.ShownUrl();
    ReadingToolbar* bar = book.view->Toolbar();
    for (QAction* a : {bar->priorChapter, bar->nextChapter, bar->jumpToUnread, bar->contentsPage,
                       bar->openOutside, bar->openContentsOutside})
        a->trigger();
    book.PressKey(Qt::Key_Right);
    book.ReleaseKey(Qt::Key_Delete);
    EXPECT_EQ(book.ShownUrl(), before);
    EXPECT_TRUE(book.host.deltas.empty());
    EXPECT_TRUE(book.host.prompts.shown.empty());
    EXPECT_TRUE(book.opened.empty());
}

TEST(Reading, ContentsPageAndOutsideAddresses)
{
    ReaderBook book({{1, 0}});
    ReadingToolbar* bar = book.view->Toolbar();

    // Before List.htm exists the contents page gives an info prompt. Once the file is written, the
    // page is shown with no further prompt.
    bar->contentsPage->trigger();
    EXPECT_EQ(book.host.prompts.Texts("info"), std::vector<std::string>({Utf8ToGb("本书还未生成目录页")}));
    const std::string list = book.dir.File("Book/" + book.Key() + "/List.htm");
    WriteFileBytes(list, "<html><body>list</body></html>");
    bar->contentsPage->trigger();
    EXPECT_EQ(book.ShownUrl(), QUrl::fromLocalFile(QString::fromStdString(list)));
    EXPECT_EQ(book.host.prompts.shown.size(), 1u);

    // Opening the chapter outside needs a clicked chapter. Opening the contents outside uses the
    // book's address and needs none.
    bar->openOutside->trigger();  // no chapter clicked yet: nothing
    EXPECT_TRUE(book.opened.empty());
    bar->openContentsOutside->trigger();
    ASSERT_EQ(book.opened.size(), 1u);
    EXPECT_EQ(book.opened[0], QUrl("http://novel.test/book/"));
    book.ClickRow(0);
    bar->openOutside->trigger();
    ASSERT_EQ(book.opened.size(), 2u);
    EXPECT_EQ(book.opened[1], QUrl(QString::fromStdString(ReaderBook::Source(0))));
}

// Enlarging swaps the tooltip and icon, hides the grid and splitter handle 1, and tells the host
// true. The second trigger reverses all of it and tells the host false.
TEST(Reading, EnlargeHidesTheGridAndRestoresIt)
{
    ReaderBook book({{1, 0}, {1, 0}});
    QAction* enlarge = book.view->Toolbar()->enlarge;
    QSplitter* splitter = book.view->Splitter();
    const QPixmap onePicture = enlarge->icon().pixmap(20, 20);
    EXPECT_EQ(enlarge->toolTip(), QString::fromUtf8("最大化"));

    enlarge->trigger();
    EXPECT_EQ(enlarge->toolTip(), QString::fromUtf8("还原"));
    EXPECT_NE(enlarge->icon().pixmap(20, 20).toImage(), onePicture.toImage());
    EXPECT_FALSE(book.view->Grid()->isVisible());
    EXPECT_FALSE(splitter->handle(1)->isVisible());
    EXPECT_TRUE(book.view->Browser()->isVisible());

    enlarge->trigger();
    EXPECT_EQ(enlarge->toolTip(), QString::fromUtf8("最大化"));
    EXPECT_EQ(enlarge->icon().pixmap(20, 20).toImage(), onePicture.toImage());
    EXPECT_TRUE(book.view->Grid()->isVisible());
    EXPECT_TRUE(splitter->handle(1)->isVisible());
    // The restored grid height is reached asynchronously, so it is polled with a 3 second limit.
    EXPECT_TRUE(WaitUntil([&] { return book.view->Grid()->height() == 168; }, 3000));
    EXPECT_EQ(book.host.enlargements, std::vector<bool>({true, false}));
}

// Home shows Model/home.htm under the application directory, and the refetch button forwards
// RefetchSelected. The toolbar's actions, in order, each carry an icon and a tooltip but no text.
TEST(Reading, HomeAndTheEngineButtons)
{
    ReaderBook book({{1, 0}});
    ReadingToolbar* bar = book.view->Toolbar();
    bar->home->trigger();
    EXPECT_EQ(book.ShownUrl(), QUrl::fromLocalFile(QString::fromStdString(TReaderView::HomePagePath())));
    EXPECT_EQ(TReaderView::HomePagePath(), book.dir.File("Model/home.htm"));
    bar->refetchChapter->trigger();
    EXPECT_EQ(book.host.commands, std::vector<ChapterEngineCommand>({ChapterEngineCommand::RefetchSelected}));

    QStringList hints;
    for (QAction* a : bar->actions())
        hints << a->toolTip();
    EXPECT_EQ(
        hints.join(QLatin1Char(',')),
        QString::fromUtf8(
            "最大化,后退,前进,刷新,主页,重新下载本章内容,跳至未读章节,上一章,下一章,目录页,打开外部连接"));
    for (QAction* a : bar->actions())
        EXPECT_TRUE(a->text().isEmpty() && !a->icon().isNull()) << a->toolTip().toStdString();
}

// Page loads are asynchronous, so each step waits until the document is complete at the expected
// URL instead of checking ShownUrl at once.
TEST(Reading, BackForwardAndReloadShowThePagesOfTheHistory)
{
    ReaderBook book({{1, 1}, {1, 1}});
    ReadingToolbar* bar = book.view->Toolbar();
    QWebEnginePage* page = book.view->Browser()->page();
    auto bodyText = [&] {
        return RunScript(page, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
    };

    book.ClickRow(0);
    ASSERT_TRUE(WaitForPage(page, book.PageUrl(0)));
    // Without history on either side, back and forward leave the page where it is.
    bar->back->trigger();
    bar->forward->trigger();
    ASSERT_TRUE(WaitForPage(page, book.PageUrl(0)));

    book.ClickRow(1);
    ASSERT_TRUE(WaitForPage(page, book.PageUrl(1)));
    bar->back->trigger();
    EXPECT_TRUE(WaitForPage(page, book.PageUrl(0)));
    bar->forward->trigger();
    EXPECT_TRUE(WaitForPage(page, book.PageUrl(1)));
    bar->forward->trigger();  // the end of the history
    EXPECT_TRUE(WaitForPage(page, book.PageUrl(1)));

    // Reload reads the file again: a page fetched anew shows its new text.
    EXPECT_EQ(bodyText(), QString::fromUtf8("第2章的正文。"));
    // The page file is rewritten in GBK with a meta charset, like the fixture's pages, so reload
    // must show the new text decoded.
    WriteFileBytes(book.PagePath(1), Utf8ToGb("<html><head><meta http-equiv=\"Content-Type\" "
                                              "content=\"text/html; charset=gbk\"></head>"
                                              "<body><p>重新下载的正文。</p></body></html>"));
    bar->reload->trigger();
    // Reload is polled until the body text changes; the URL stays row 1's page.
    EXPECT_TRUE(WaitUntil([&] { return bodyText() == QString::fromUtf8("重新下载的正文。"); }));
    EXPECT_EQ(book.ShownUrl(), book.PageUrl(1));
}

// An exception from the host's command handler becomes one error prompt with its message. The view
// then keeps handling clicks and still marks row 1 read.
TEST(Reading, AHandlerErrorIsShownAndTheViewGoesOn)
{
    ReaderBook book({{1, 0}, {1, 0}});
    book.host.commandError = "engine refused";
    book.view->Toolbar()->refetchChapter->trigger();
    EXPECT_EQ(book.host.prompts.Texts("error"), std::vector<std::string>({"engine refused"}));

    // Still alive and still answering.
    book.ClickRow(1);
    EXPECT_TRUE(WaitForPage(book.view->Browser()->page(), book.PageUrl(1)));
    EXPECT_EQ(book.host.deltas, std::vector<int>({-1}));
}
