/*
 * Builds a throwaway book for the reader tests. It makes a password-protected database file in a
 * temporary application directory and creates the schema. It inserts one book, whose id is read
 * back as the key, and one chapter row per spec through the Sql helpers, then writes GBK page
 * files for fetched chapters. A TReaderView is then built over the recording host and the booktit
 * data set and told to show the book. The other helpers drive the grid with QTest events, read
 * columns back with direct queries, and poll the event loop or web page until a condition holds.
 */
#include "ReaderFixture.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <stdexcept>

#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Statements.h"
#include "reader/TReaderView.h"
#include "toolkit/TextCodec.h"

namespace {

void Run(DbConnection& db, const SqlStatement& statement)
{
    DbQuery query(db);
    query.Execute(statement);
}

// The bytes are GBK-encoded, so the page declares charset gbk. Title and body carry the 1-based
// chapter number, so i = 1 gives the body text that ReadingTest reads back.
std::string ChapterPage(int i)
{
    return Utf8ToGb(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
        "<title>第" +
        std::to_string(i + 1) + "章</title></head><body><p>第" + std::to_string(i + 1) +
        "章的正文。</p></body></html>");
}

}  // namespace

// Members are built in declaration order, so dir, db and chapters exist before the body runs, and
// the data set gets the connection before it is opened. Any setup failure throws, so no test runs
// against a half-made book.
ReaderBook::ReaderBook(const std::vector<ChapterSpec>& specs, bool show) : chapters(db, "booktit", "id")
{
    const std::string file = dir.File(kDatabaseFileName);
    if (!CreateDatabaseFile(file, kDatabasePassword) || !db.Open(file, kDatabasePassword))
        throw std::runtime_error("cannot make the test database");
    for (const SqlStatement& s : Sql::SchemaStatements())
        Run(db, s);
    const std::string name = Utf8ToGb("测试之书");
    Run(db, Sql::InsertBook(name, "http://novel.test/book/", "", "", "1", 0));
    // The book just inserted is taken to be the one with the largest id.
    DbQuery max(db);
    max.Open(Sql::SelectMaxBookId());
    host.book.id = max.AsString(0);
    host.book.name = name;
    host.book.address = "http://novel.test/book/";

    for (int i = 0; i < static_cast<int>(specs.size()); ++i) {
        Run(db, Sql::InsertChapter(Key(), name, Utf8ToGb("第" + std::to_string(i + 1) + "章"), Number(i),
                                   Source(i)));
        // The download day is 1 + i % 9, so it always stays one digit.
        if (specs[i].type == 1)
            Run(db, Sql::MarkChapterStored(Key(), Source(i), "2024/03/0" + std::to_string(1 + i % 9)));
        if (specs[i].type == 2)
            Run(db, Sql::MarkChapterPicturesPending(Key(), Source(i)));
        if (specs[i].typeb == 1)
            Run(db, Sql::MarkChapterRead(Key(), Source(i)));
        // Any fetched chapter, type 1 or 2, gets a page file; type 0 gets none.
        if (specs[i].type > 0)
            WriteFileBytes(PagePath(i), ChapterPage(i));
    }

    view = std::make_unique<TReaderView>(host, chapters);
    view->SetUrlOpener([this](const QUrl& url) { opened.push_back(url); });
    view->resize(900, 700);
    if (show) {
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            throw std::runtime_error("the reader view was not shown");
    }
    view->ShowBookChapters(Key());
}

// The view was built over the host and the data set, so it goes first. The data set is closed
// before the connection it reads through.
ReaderBook::~ReaderBook()
{
    view.reset();
    chapters.Close();
    db.Close();
}

// Local numbers start at 100001; i = 3 gives 100004, the value the grid tests read in the address
// column.
std::string ReaderBook::Number(int i)
{
    return std::to_string(100001 + i);
}

std::string ReaderBook::Source(int i)
{
    return "http://novel.test/book/" + std::to_string(9001 + i) + ".html";
}

std::string ReaderBook::PagePath(int i) const
{
    return dir.File("Book/" + Key() + "/" + Number(i) + ".htm");
}

QUrl ReaderBook::PageUrl(int i) const
{
    return QUrl::fromLocalFile(QString::fromStdString(PagePath(i)));
}

// Column names are pasted into the SQL text and come only from MarksInTable and TypesInTable. Rows
// are picked by name equal to the book key, so removed rows are included. They are ordered by
// address, which holds the equal-width local numbers, so entry i belongs to chapter i.
std::vector<int> ReaderBook::ColumnInTable(const char* column)
{
    DbQuery query(db);
    query.Open({std::string("select ") + column + " from booktit where name=? order by address", {Key()}});
    std::vector<int> values;
    for (query.First(); !query.Eof(); query.Next())
        values.push_back(query.AsInteger(0));
    return values;
}

std::vector<int> ReaderBook::MarksInTable()
{
    return ColumnInTable("typeb");
}

std::vector<int> ReaderBook::TypesInTable()
{
    return ColumnInTable("type");
}

// Counts the rows the application's own unread query returns for this book.
int ReaderBook::UnreadInTable()
{
    DbQuery query(db);
    query.Open(Sql::SelectUnreadChapters(Key()));
    return query.RecordCount();
}

void ReaderBook::ClickRow(int row)
{
    QTableView* grid = view->Grid();
    QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void ReaderBook::RightClickRow(int row)
{
    QTableView* grid = view->Grid();
    QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
}

// The focused row is made current first and the selection is then cleared. Afterwards exactly the
// given rows are selected while the current index stays on focused, which need not be one of them.
void ReaderBook::SelectRows(const std::vector<int>& rows, int focused)
{
    QTableView* grid = view->Grid();
    QItemSelectionModel* selection = grid->selectionModel();
    selection->setCurrentIndex(grid->model()->index(focused, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->clearSelection();
    for (int row : rows)
        selection->select(grid->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ReaderBook::PressKey(int key)
{
    QTest::keyPress(view->Grid(), static_cast<Qt::Key>(key));
}

void ReaderBook::ReleaseKey(int key)
{
    QTest::keyRelease(view->Grid(), static_cast<Qt::Key>(key));
}

int ReaderBook::FocusedRow() const
{
    QModelIndex current = view->Grid()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Only an explicit bold font on the first cell counts; a row with no font data reads as not bold.
bool ReaderBook::RowIsBold(int row) const
{
    QVariant font = view->Grid()->model()->index(row, 0).data(Qt::FontRole);
    return font.isValid() && font.value<QFont>().bold();
}

QUrl ReaderBook::ShownUrl() const
{
    return view->Browser()->url();
}

// The condition is checked before the clock, so one that is already true returns true at once.
// Otherwise events are processed for up to 20 ms, with a 5 ms sleep between checks.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// On timeout a marker string comes back instead of the script's value, and callers comparing text
// see a mismatch.
QVariant RunScript(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    // Shared, because a late answer may come after we stopped waiting.
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, [answer](const QVariant& value) {
        answer->second = value;
        answer->first = true;
    });
    if (!WaitUntil([&] { return answer->first; }, timeoutMs))
        return QVariant(QStringLiteral("<script timed out>"));
    return answer->second;
}

// Compares against 'complete ' followed by the fully encoded URL, the form location.href reports.
// Each poll runs its own script with a 2 second limit.
bool WaitForPage(QWebEnginePage* page, const QUrl& url, int timeoutMs)
{
    // The page's address changes when a load starts; the document's only when it is there.
    const QString wanted = QStringLiteral("complete ") + url.toString(QUrl::FullyEncoded);
    return WaitUntil(
        [&] {
            return RunScript(page, QStringLiteral("document.readyState + ' ' + location.href"), 2000)
                       .toString() == wanted;
        },
        timeoutMs);
}
