// How the window follows a running update: its status panels are painted a few times a second
// however fast chapters come, the last state is exact at once, and the chapter grid changes the
// rows that changed without losing the user's selection or scroll position.
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "AppTestSupport.h"
#include "app/LibraryTree.h"
#include "app/StatusPanels.h"
#include "app/TForm1.h"
#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "reader/TReaderView.h"
#include "support/FakeNovelSite.h"
#include "toolkit/AppDir.h"

namespace {

// Counts the Paint events of every watched object. The base eventFilter does not consume them, so
// painting itself is not changed.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Opens a separate connection to the library file in the application folder with the fixed
// password and runs one statement. A failed ASSERT returns only from this helper.
void Execute(const SqlStatement& statement)
{
    DbConnection connection;
    ASSERT_TRUE(connection.Open(AppDir() + kDatabaseFileName, kDatabasePassword));
    DbQuery query(connection);
    ASSERT_TRUE(ExecSql(query, statement));
}

}  // namespace

class WindowUpdateTest : public AppTest {
protected:
    // Column 0 of the chapter grid holds the chapter name, and GridText returns it for one row as
    // UTF-8.
    QTableView* Grid() const { return form->ReaderView->Grid(); }
    std::string GridText(int row) const
    {
        return Grid()->model()->index(row, 0).data().toString().toStdString();
    }
};

TEST_F(WindowUpdateTest, AFastUpdatePaintsItsStatusAFewTimesASecondAndEndsExact)
{
    FakeNovelSite site;
    constexpr int kChapters = 40;
    const std::vector<std::string> keys = SeedLibrary({{"快书", 0, 0, 0, 0, site.Address("/b/index.htm")}});
    SeedSiteRule(site.Host());
    std::string list = "<ul>";
    // Each of the 40 index links uses a relative href to an "n.htm" page, and each page carries
    // the same one-line text.
    for (int i = 1; i <= kChapters; ++i) {
        list += "<li><a href=" + std::to_string(i) + ".htm>" + G("第") + std::to_string(i) + G("章") + "</a>";
        site.SetPage("/b/" + std::to_string(i) + ".htm", G("<div id=t>正文。\n</div>"));
    }
    site.SetPage("/b/index.htm", list + "\n</ul>");
    site.SetRoundTrip(5);
    Start();
    QTreeWidgetItem* book = BookNamed("快书");
    ClickNode(form, book);

    PaintCounter activity, percent;
    form->StatusBar1->Panel(0)->installEventFilter(&activity);
    form->StatusBar1->Panel(1)->installEventFilter(&percent);
    QElapsedTimer clock;
    clock.start();
    form->Engine->QueueBooks({AsBook(book)->Record}, false);
    // Setting UpdateState back to 0 is taken as the end of the update, and the wait allows up to
    // 30 s.
    ASSERT_TRUE(WaitFor([&] { return form->Engine->UpdateState == 0; }, 30000));
    const qint64 elapsed = clock.elapsed();
    // The last texts and the count are there as the update ends, before any tick.
    EXPECT_EQ(form->StatusBar1->PanelText(0), G("全部更新完成"));
    EXPECT_EQ(form->StatusBar1->PanelText(1), "DONE");
    EXPECT_EQ(book->text(0), Q("快书(40)"));
    EXPECT_EQ(form->StatusBar1->PanelText(4), G("未读: 40"));
    QTest::qWait(50);

    // Each chapter sets both panels at least once; shown each time that would be 80 paints.
    const int ticks = static_cast<int>(elapsed / 100) + 3;
    // With a round trip of 5 and 40 chapters, the update must last more than 2 × 40 × 5 = 400 ms.
    EXPECT_GT(elapsed, 2 * kChapters * 5);
    EXPECT_LE(activity.paints, ticks) << elapsed << " ms";
    EXPECT_LE(percent.paints, ticks) << elapsed << " ms";
    ASSERT_EQ(form->ADODataSet1.RecordCount(), kChapters);
    for (int row = 0; row < kChapters; ++row)
        EXPECT_EQ(form->ADODataSet1.Value(row, form->ADODataSet1.FieldIndex("type")), "1") << row;
    EXPECT_TRUE(Errors().empty());
}

TEST_F(WindowUpdateTest, AChangedChapterRepaintsItsRowAndNewChaptersAreAddedKeepingSelectionAndScroll)
{
    // The book has 80 chapters. Row 5 is selected and the grid scrolled to 30, and both must
    // survive the changes below.
    const std::vector<std::string> keys = SeedLibrary({{"长书", 0, 80}});
    Start();
    QTreeWidgetItem* book = BookNamed("长书");
    ClickNode(form, book);
    QAbstractItemModel* model = Grid()->model();
    ASSERT_EQ(model->rowCount(), 80);
    Grid()->selectRow(5);
    Grid()->verticalScrollBar()->setValue(30);
    const int scroll = Grid()->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    const std::string address = AsBook(book)->Record.address;

    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    // The engine stores chapter 41 and says so.
    Execute({"update booktit set type=1, namec=? where name=? and address='100041'",
             {G("第41章 到手"), keys[0]}});
    // Chapter addresses run from 100001 in order, so 100041 sits in row 40. The engine's change is
    // announced with the book address plus "100041.html".
    form->ChapterStateChanged(keys[0], address + "100041.html");
    ASSERT_EQ(changed.count(), 1);
    // Exactly one dataChanged signal, with its top-left and bottom-right both in row 40, shows
    // that only that row was refreshed.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 40);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 40);
    EXPECT_EQ(GridText(40), "第41章 到手");
    EXPECT_EQ(form->ADODataSet1.Value(40, form->ADODataSet1.FieldIndex("type")), "1");

    // Two new chapters listed at the end.
    for (const char* number : {"100081", "100082"})
        Execute(Sql::InsertChapter(keys[0], G("长书"), G("新章"), number, address + number + ".html"));
    form->ChaptersChanged(keys[0]);
    ASSERT_EQ(model->rowCount(), 82);
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted carries the parent and then the first and last new rows, here 80 and 81, as one
    // batch.
    EXPECT_EQ(inserted[0][1].toInt(), 80);
    EXPECT_EQ(inserted[0][2].toInt(), 81);

    // No reset happened, so the scroll value and the selection of row 5 are the ones set before.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(Grid()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(form->ReaderView->SelectedChapterRows(), std::vector<int>{5});
    EXPECT_TRUE(Errors().empty());
}
