/*
 * Helpers the main-window tests build on. SeedLibrary creates the library file in the program
 * folder and fills it before the program starts, while SeedSiteRule and QueryColumn each open
 * their own connection to that file. AppTest starts the whole program with scripted prompts, and
 * Restart drops it and starts again over the same folder. ClickNode, WhileModal and WaitFor drive
 * the running windows: mouse clicks at a node's centre, modal windows handled from a zero-delay
 * timer, and polling with events processed between checks.
 */
#include "AppTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/LibraryTree.h"
#include "app/TForm1.h"
#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Statements.h"
#include "toolkit/AppDir.h"

void SeedSiteRule(const std::string& host)
{
    DbConnection connection;
    // A failed ASSERT_TRUE only returns from this helper; the calling test goes on running.
    ASSERT_TRUE(connection.Open(AppDir() + kDatabaseFileName, kDatabasePassword));
    DbQuery query(connection);
    EXPECT_TRUE(ExecSql(
        query, Sql::InsertRuleColumns({std::string("r"), host, std::string("<ul>"), std::string("</ul>"),
                                       std::string("<div id=t>"), std::string("</div>")})));
}

std::vector<std::string> SeedLibrary(const std::vector<SeedBook>& books)
{
    const std::string path = AppDir() + kDatabaseFileName;
    // EXPECT rather than ASSERT, so a failed step is reported and seeding carries on with the
    // rest.
    EXPECT_TRUE(CreateDatabaseFile(path, kDatabasePassword));
    DbConnection connection;
    EXPECT_TRUE(connection.Open(path, kDatabasePassword));
    DbQuery query(connection);
    for (const SqlStatement& s : Sql::SchemaStatements())
        EXPECT_TRUE(ExecSql(query, s));
    std::vector<std::string> keys;
    for (const SeedBook& book : books) {
        const std::string name = G(book.name.c_str());
        const std::string address = book.address.empty()
                                        ? "http://novels.example/" + std::to_string(keys.size()) + "/"
                                        : book.address;
        EXPECT_TRUE(ExecSql(query, Sql::InsertBook(name, address, "1", "9", "1", book.type)));
        // The new key is read back as the largest book id, which is the row just inserted while
        // nothing else writes to the file.
        EXPECT_TRUE(OpenSql(query, Sql::SelectMaxBookId()));
        query.First();
        const std::string key = query.AsString(0);
        keys.push_back(key);
        // Chapters are laid out unread first, then read, then removed, numbered from 100001; e.g.
        // unread 3, read 2, removed 1 gives i 0 to 2 unread, 3 and 4 marked read, and 5 removed.
        const int total = book.unread + book.read + book.removed;
        for (int i = 0; i < total; ++i) {
            const std::string number = std::to_string(100001 + i);
            // The chapter's source is the book address plus its number and ".html", which is also
            // the value MarkChapterRead is given.
            const std::string source = address + number + ".html";
            EXPECT_TRUE(
                ExecSql(query, Sql::InsertChapter(key, name, G("第") + number + G("章"), number, source)));
            if (i >= book.unread && i < book.unread + book.read) {
                EXPECT_TRUE(ExecSql(query, Sql::MarkChapterRead(key, source)));
            }
            if (i >= book.unread + book.read) {
                // A removed chapter is inserted first and then passed to RemoveChapters by its
                // number.
                EXPECT_TRUE(ExecSql(query, Sql::RemoveChapters(key, {number})));
            }
        }
    }
    return keys;
}

std::vector<std::string> QueryColumn(const std::string& sql, const std::vector<std::string>& params)
{
    DbConnection connection;
    // Failures come back as a single marker value instead of stopping the test, so the comparison
    // that follows shows what went wrong.
    if (!connection.Open(AppDir() + kDatabaseFileName, kDatabasePassword))
        return {"<cannot open>"};
    DbQuery query(connection);
    SqlStatement statement{sql, {}};
    for (const std::string& p : params)
        statement.params.emplace_back(p);
    std::vector<std::string> values;
    if (!OpenSql(query, statement))
        return {"<query failed>"};
    // Only column 0 of each row is collected, converted to text.
    for (query.First(); !query.Eof(); query.Next())
        values.push_back(query.AsString(0));
    return values;
}

TForm1* AppTest::Start()
{
    // The program owns the windows; form points into it, which is why Restart clears both
    // together.
    app = std::make_unique<TaloranApp>(prompts);
    form = app->Form1();
    form->resize(1000, 700);
    form->show();
    // Waiting for exposure makes later clicks and geometry readings refer to a window that is
    // actually on screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return form;
}

TForm1* AppTest::Restart()
{
    // The old program is destroyed before the new one is made, so only one of them works over the
    // folder at a time.
    app.reset();
    form = nullptr;
    return Start();
}

QTreeWidgetItem* AppTest::Category(int index) const
{
    return form->TreeView1->topLevelItem(index);
}

QTreeWidgetItem* AppTest::BookNamed(const char* name) const
{
    // Only books directly under a top-level category are searched; the name is compared as 8-bit
    // text, as the record stores it.
    for (int c = 0; c < form->TreeView1->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = form->TreeView1->topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            BookNode* book = AsBook(category->child(i));
            if (book && book->Record.name == G(name))
                return book;
        }
    }
    return nullptr;
}

void ClickNode(TForm1* form, QTreeWidgetItem* node, Qt::MouseButton button)
{
    QTreeWidget* tree = form->TreeView1;
    // Scrolling puts the node inside the viewport; a node hidden in a collapsed category gives an
    // invalid rect, and the ASSERT then ends the helper without clicking.
    tree->scrollToItem(node);
    const QRect rect = tree->visualItemRect(node);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, rect.center());
}

QWidget* WhileModal(const std::function<void()>& action, const std::function<void(QWidget*)>& inside)
{
    QWidget* seen = nullptr;
    bool done = false;
    // A modal window runs its own event loop inside action, which is where this timer fires; when
    // action shows nothing modal, the processEvents call below lets the timer run, it finds no
    // modal widget, and nullptr is returned.
    QTimer::singleShot(0, qApp, [&] {
        if (done)
            return;
        seen = QApplication::activeModalWidget();
        if (seen) {
            if (inside)
                inside(seen);
            // `inside` may already have closed the window, e.g. by pressing its OK button, so only
            // a window still visible is closed here.
            if (seen->isVisible())
                seen->close();
        }
    });
    action();
    QCoreApplication::processEvents();
    done = true;
    return seen;
}

bool WaitFor(const std::function<bool()>& predicate, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The predicate is checked before any waiting, so one that already holds returns at once;
    // qWait processes events during each 20 ms pause.
    while (!predicate()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QTest::qWait(20);
    }
    return true;
}
