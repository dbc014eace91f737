/*
 * Changes the read marks of the current book's chapters in the database and removes chapters, then
 * reloads the chapter data set and has the host adjust the book's unread count. Every operation
 * first needs, through BookKey, a current book with a non-empty id and an active data set;
 * otherwise it returns 0 and does nothing. Marking selected rows returns the number of statements
 * that succeeded, and the bulk and remove operations return 1 or 0 for their single statement. All
 * statements run on a query bound to the data set's own connection.
 */
#include "reader/ReadMarks.h"

#include <cstdlib>

#include "db/DbDataSet.h"
#include "db/DbError.h"
#include "db/Statements.h"
#include "reader/ChapterDataSet.h"
#include "reader/ReaderHost.h"
#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"

ReadMarks::ReadMarks(ReaderHost& host, DbDataSet& chapters)
    : host_(host), chapters_(chapters), query_(chapters.Connection())
{}

// Returns a pointer into the host's book record, or nullptr when there is no book, the id is
// empty, or the chapter data set is closed.
const std::string* ReadMarks::BookKey() const
{
    const TMType* book = host_.CurrentBook();
    if (!book || book->id.empty() || !chapters_.Active())
        return nullptr;
    return &book->id;
}

void ReadMarks::RefreshKeepingPosition()
{
    // A failed refresh is reported to the user and not thrown, so marks already written still
    // count in the caller's result.
    try {
        chapters_.Refresh();
    } catch (const DbError& e) {
        host_.UserPrompts().ReportError(e.what());
    }
}

int ReadMarks::MarkSelected(const std::vector<int>& selectedRows, bool read)
{
    if (!BookKey() || selectedRows.empty())
        return 0;
    int changed = 0;
    for (int row : selectedRows) {
        // Row numbers outside the data set are skipped without a message.
        if (row < 0 || row >= chapters_.RecordCount())
            continue;
        int mark = ChapterNumberField(chapters_, row, "typeb");
        // Rows already carrying the wanted mark are left alone and not counted.
        if (read ? mark >= 1 : mark != 1)
            continue;
        std::string name = ChapterField(chapters_, row, "name");
        std::string source = ChapterField(chapters_, row, "addressb");
        // The statement names the chapter by its name and addressb values, not by its row number.
        SqlStatement statement =
            read ? Sql::MarkChapterRead(name, source) : Sql::MarkChapterUnread(name, source);
        if (ExecSql(query_, statement))
            ++changed;
    }
    // The sign follows the direction. Three rows marked read give -3, and three marked unread give
    // +3.
    if (changed > 0)
        host_.UpdateCurrentBookUnread(read ? -changed : changed);
    // The data set is refreshed even when no row changed.
    RefreshKeepingPosition();
    return changed;
}

int ReadMarks::MarkSelectedUnread(const std::vector<int>& selectedRows)
{
    return MarkSelected(selectedRows, false);
}

int ReadMarks::MarkSelectedRead(const std::vector<int>& selectedRows)
{
    return MarkSelected(selectedRows, true);
}

int ReadMarks::RunBulk(const SqlStatement& statement)
{
    // Returns 1 when the one statement ran and 0 otherwise. The unread count is then recounted
    // with delta 0, because how many rows the statement touched is not known here.
    int done = ExecSql(query_, statement) ? 1 : 0;
    RefreshKeepingPosition();
    host_.UpdateCurrentBookUnread(0);
    return done;
}

int ReadMarks::MarkAllUnread()
{
    const std::string* key = BookKey();
    return key ? RunBulk(Sql::MarkAllUnread(*key)) : 0;
}

int ReadMarks::MarkAllRead()
{
    const std::string* key = BookKey();
    return key ? RunBulk(Sql::MarkAllRead(*key)) : 0;
}

int ReadMarks::MarkUnreadBelowCurrent()
{
    const std::string* key = BookKey();
    if (!key || chapters_.RecNo() < 0)
        return 0;
    // The cutoff is the current row's address value. Which rows fall below it is decided by the
    // statement that Sql::MarkUnreadAfter builds.
    return RunBulk(Sql::MarkUnreadAfter(*key, ChapterField(chapters_, chapters_.RecNo(), "address")));
}

int ReadMarks::MarkReadAboveCurrent()
{
    const std::string* key = BookKey();
    if (!key || chapters_.RecNo() < 0)
        return 0;
    return RunBulk(Sql::MarkReadBefore(*key, ChapterField(chapters_, chapters_.RecNo(), "address")));
}

int ReadMarks::RemoveSelected(const std::vector<int>& selectedRows)
{
    const std::string* bookKey = BookKey();
    if (!bookKey || selectedRows.empty())
        return 0;
    // A "no" answer returns 0 before anything is written.
    if (!host_.UserPrompts().AskYesNo(Utf8ToGb("确认删除选中的章节吗?")))
        return 0;
    std::string key = *bookKey;  // the host's record must not be read after the data set moves
    std::vector<std::string> numbers;
    for (int row : selectedRows)
        if (row >= 0 && row < chapters_.RecordCount())
            numbers.push_back(ChapterField(chapters_, row, "address"));
    int done = ExecSql(query_, Sql::RemoveChapters(key, numbers)) ? 1 : 0;
    // The data set is reopened for the book with the copied key, and the unread total is then
    // recounted.
    OpenBookChapters(chapters_, key);
    host_.UpdateCurrentBookUnread(0);
    return done;
}
