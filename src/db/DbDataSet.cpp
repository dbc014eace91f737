/*
 * Keeps the whole result of one SQL statement in memory as rows of values, with a current row,
 * navigation, field reads and single-row editing. Open runs the statement; Refresh reruns it and
 * tries to return to the row with the same key. Edit or Insert collect column changes in pending_
 * until Post writes them to the named table, reads the stored row back in the same transaction and
 * replaces the cached copy. Moving to another row first posts or cancels a pending change. Signals
 * tell views when the rows are reset, when a row changes and when the current row moves.
 */
#include "db/DbDataSet.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbMessages.h"
#include "db/DbStatementRunner.h"
#include "toolkit/TextCodec.h"

namespace {

// Quotes an identifier: the name is converted to UTF-8 and each double quote is doubled, so a"b
// becomes "a""b".
std::string QuotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : GbToUtf8(name)) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// A posted row is written and read back in one transaction: a row whose stored values cannot be
// read is not kept, so the data set never shows a row other than the one in the file, and a
// failed post can be repeated without writing the row twice.
void RequireStarted(const DbConnection& connection, const DbConnection::Batch& batch)
{
    // Without a started transaction the write and its read-back would not be grouped together, so
    // the post is refused before anything is written.
    if (!batch.Started())
        throw DbError(DbText::RowNotSaved(connection.EngineMessage()));
}

void Commit(const DbConnection& connection, DbConnection::Batch& batch)
{
    // The caller throws before touching rows_ or pending_, so a failed commit leaves the cached
    // row and the pending edit as they were.
    if (!batch.Commit())
        throw DbError(DbText::RowNotSaved(connection.EngineMessage()));
}

}  // namespace

DbDataSet::DbDataSet(DbConnection& connection, std::string table, std::string keyColumn, QObject* parent)
    : QObject(parent), connection_(connection), table_(std::move(table)), keyColumn_(std::move(keyColumn))
{}

void DbDataSet::Open(const SqlStatement& statement)
{
    statement_ = statement;
    Load(nullptr, 0);
}

void DbDataSet::Close()
{
    // Notes whether there was a current row, so CurrentRowChanged(-1) is emitted only when the
    // position really changes.
    const bool moved = current_ != -1;
    ClearRows();
    emit RowsReset();
    if (moved)
        emit CurrentRowChanged(-1);
}

void DbDataSet::ClearRows()
{
    state_ = State::Inactive;
    columns_.clear();
    rows_.clear();
    pending_.clear();
    current_ = -1;
    bof_ = eof_ = true;
}

void DbDataSet::Refresh()
{
    if (!Active())
        throw DbError(DbText::DataSetNotOpen());
    const int keyColumn = FieldIndex(keyColumn_);
    // With a key column and a current row, the reload looks for the row with that key and falls
    // back to the same index when the key is gone. Without them the index is kept, clamped, so a
    // missing current row becomes the first row.
    if (keyColumn >= 0 && current_ >= 0) {
        const SqlValue key = rows_[current_][keyColumn];
        Load(&key, current_);
    } else {
        Load(nullptr, current_);
    }
}

void DbDataSet::RefreshRow(int row)
{
    if (!Active() || row < 0 || row >= RecordCount())
        throw DbError("no row " + std::to_string(row));
    const int keyColumn = RequireKeyColumn();
    const SqlValue key = rows_[row][keyColumn];
    // Only this row is reread, by its key; if the row no longer exists, ReadRow returns the cached
    // values unchanged.
    rows_[row] = ReadRow(QuotedName(columns_[keyColumn]), key, rows_[row]);
    emit RowChanged(row);
}

void DbDataSet::Load(const SqlValue* keepKey, int keepIndex)
{
    DbResult result;
    try {
        RunStatement(connection_, statement_, &result);
    } catch (const std::exception& e) {
        Close();
        throw DbError(e.what());
    }
    ClearRows();
    columns_ = std::move(result.columns);
    const size_t width = columns_.size();
    rows_.reserve(result.RowCount());
    // The result's cells form one flat list, row after row, and each slice of `width` cells
    // becomes a row. With 3 columns and 7 cells, two rows are built and the last cell is ignored;
    // with no columns, no rows are built.
    for (size_t start = 0; start + width <= result.cells.size() && width > 0; start += width)
        rows_.emplace_back(std::make_move_iterator(result.cells.begin() + start),
                           std::make_move_iterator(result.cells.begin() + start + width));
    state_ = State::Browse;

    // Example: keepIndex 5 over 3 rows gives row 2; a matching key found below then overrides that
    // index.
    int row = rows_.empty() ? -1 : std::clamp(keepIndex, 0, RecordCount() - 1);
    const int keyColumn = FieldIndex(keyColumn_);
    if (keepKey && keyColumn >= 0) {
        for (int r = 0; r < RecordCount(); ++r) {
            if (rows_[r][keyColumn] == *keepKey) {
                row = r;
                break;
            }
        }
    }
    current_ = row;
    bof_ = eof_ = rows_.empty();
    emit RowsReset();
    emit CurrentRowChanged(current_);
}

int DbDataSet::RecordCount() const
{
    return static_cast<int>(rows_.size());
}

int DbDataSet::FieldCount() const
{
    return static_cast<int>(columns_.size());
}

std::string DbDataSet::FieldName(int column) const
{
    if (column < 0 || column >= FieldCount())
        throw DbError(DbText::NoColumn(column));
    return columns_[column];
}

int DbDataSet::FieldIndex(const std::string& columnName) const
{
    for (size_t c = 0; c < columns_.size(); ++c)
        if (SameTextIgnoringCase(columns_[c], columnName))
            return static_cast<int>(c);
    return -1;
}

int DbDataSet::RequireColumn(const std::string& columnName) const
{
    const int column = FieldIndex(columnName);
    if (column < 0)
        throw DbError(DbText::NoColumnNamed(columnName));
    return column;
}

int DbDataSet::RequireKeyColumn() const
{
    const int column = FieldIndex(keyColumn_);
    if (column < 0)
        throw DbError(DbText::NoKeyColumn(table_, keyColumn_));
    return column;
}

void DbDataSet::RequireCurrentRow() const
{
    if (!Active())
        throw DbError(DbText::DataSetNotOpen());
    if (current_ < 0)
        throw DbError(DbText::DataSetNoCurrentRow());
}

// Navigation.

void DbDataSet::LeaveEditing()
{
    // A pending change is posted when it has values and dropped when it has none, so navigation
    // never leaves the set in Edit or Insert; Post may throw, which stops the move.
    if (state_ == State::Edit || state_ == State::Insert) {
        if (pending_.empty())
            Cancel();
        else
            Post();
    }
}

void DbDataSet::MoveTo(int row)
{
    const int before = current_;
    current_ = row;
    if (current_ != before)
        emit CurrentRowChanged(current_);
}

void DbDataSet::SetRecNo(int row)
{
    if (rows_.empty())
        return;
    LeaveEditing();
    bof_ = eof_ = false;
    MoveTo(std::clamp(row, 0, RecordCount() - 1));
}

void DbDataSet::First()
{
    if (rows_.empty())
        return;
    LeaveEditing();
    bof_ = true;
    eof_ = false;
    MoveTo(0);
}

void DbDataSet::Last()
{
    if (rows_.empty())
        return;
    LeaveEditing();
    bof_ = false;
    eof_ = true;
    MoveTo(RecordCount() - 1);
}

void DbDataSet::Next()
{
    if (rows_.empty())
        return;
    LeaveEditing();
    bof_ = false;
    // At the last row Next stays where it is and only sets eof_, so a loop of while (!Eof())
    // Next() ends after the last row has been visited.
    if (current_ + 1 < RecordCount())
        MoveTo(current_ + 1);
    else
        eof_ = true;
}

void DbDataSet::Prior()
{
    if (rows_.empty())
        return;
    LeaveEditing();
    eof_ = false;
    if (current_ > 0)
        MoveTo(current_ - 1);
    else
        bof_ = true;
}

bool DbDataSet::Eof() const
{
    return eof_;
}

bool DbDataSet::Bof() const
{
    return bof_;
}

bool DbDataSet::Locate(const std::string& columnName, const std::string& value)
{
    const int column = FieldIndex(columnName);
    if (column < 0)
        return false;
    for (int r = 0; r < RecordCount(); ++r) {
        // Compares the value's text form, ignoring case; the first match wins, and nothing moves
        // when no row matches.
        if (SameTextIgnoringCase(ValueAsString(rows_[r][column]), value)) {
            LeaveEditing();
            bof_ = eof_ = false;
            MoveTo(r);
            return true;
        }
    }
    return false;
}

// Values.

std::string DbDataSet::Value(int row, int column) const
{
    if (row < 0 || row >= RecordCount())
        throw DbError(DbText::NoRow(row));
    // Called only for its check: it throws when the column is out of range.
    FieldName(column);
    return ValueAsString(rows_[row][column]);
}

SqlValue DbDataSet::CurrentValue(int column) const
{
    // Pending values come first, so a read during Edit or Insert sees what Post would write; a
    // column not yet set on an insert reads as null.
    for (const auto& [pendingColumn, value] : pending_)
        if (pendingColumn == column)
            return value;
    if (state_ == State::Insert)
        return std::monostate{};
    RequireCurrentRow();
    return rows_[current_][column];
}

std::string DbDataSet::AsString(const std::string& columnName) const
{
    return ValueAsString(CurrentValue(RequireColumn(columnName)));
}

int DbDataSet::AsInteger(const std::string& columnName) const
{
    return ValueAsInteger(CurrentValue(RequireColumn(columnName)));
}

// Editing.

void DbDataSet::Edit()
{
    if (state_ == State::Edit)
        return;
    // Switching from Insert to Edit discards the unposted insert and edits the current row
    // instead.
    if (state_ == State::Insert)
        Cancel();
    RequireCurrentRow();
    // Edit requires the key column up front, because Post finds the table row by it.
    RequireKeyColumn();
    state_ = State::Edit;
    pending_.clear();
}

void DbDataSet::Insert()
{
    if (!Active())
        throw DbError(DbText::DataSetNotOpen());
    LeaveEditing();
    state_ = State::Insert;
    pending_.clear();
}

void DbDataSet::SetField(const std::string& columnName, const SqlValue& value)
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(DbText::DataSetNotEditing());
    const int column = RequireColumn(columnName);
    // Setting the same column twice replaces the earlier value, so each column appears only once
    // in the UPDATE or INSERT.
    for (auto& [pendingColumn, pendingValue] : pending_) {
        if (pendingColumn == column) {
            pendingValue = value;
            return;
        }
    }
    pending_.emplace_back(column, value);
}

std::vector<SqlValue> DbDataSet::ReadRow(const std::string& whereColumn, const SqlValue& key,
                                         const std::vector<SqlValue>& fallback)
{
    // The statement's columns are matched by name; one that is not the table's keeps its value.
    std::vector<SqlValue> row = fallback;
    DbResult result;
    try {
        RunStatement(connection_,
                     {"SELECT * FROM " + QuotedName(table_) + " WHERE " + whereColumn + "=?", {key}},
                     &result);
    } catch (const DbError& e) {
        throw DbError(DbText::RowNotSaved(e.what()));
    }
    // When no stored row matches, the fallback is returned as it was.
    if (result.RowCount() == 0)
        return row;
    for (size_t c = 0; c < result.columns.size(); ++c) {
        const int column = FieldIndex(result.columns[c]);
        if (column >= 0)
            row[column] = result.cells[c];
    }
    return row;
}

void DbDataSet::Post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;

    // `written` is the row as expected after the write: the current row for an edit, or all nulls
    // for an insert, with the pending values laid over it. It serves as ReadRow's fallback.
    std::vector<SqlValue> written(columns_.size());
    if (state_ == State::Edit)
        written = rows_[current_];
    for (const auto& [column, value] : pending_)
        written[column] = value;

    if (state_ == State::Edit) {
        if (pending_.empty()) {
            Cancel();
            return;
        }
        const int keyColumn = RequireKeyColumn();
        SqlStatement update{"UPDATE " + QuotedName(table_) + " SET ", {}};
        for (size_t i = 0; i < pending_.size(); ++i) {
            // Example: changes to the name and url columns give UPDATE "t" SET "name"=?,"url"=?
            // WHERE "id"=?, with the key bound last.
            update.sql += (i ? "," : "") + QuotedName(columns_[pending_[i].first]) + "=?";
            update.params.push_back(pending_[i].second);
        }
        const SqlValue key = rows_[current_][keyColumn];
        update.sql += " WHERE " + QuotedName(columns_[keyColumn]) + "=?";
        update.params.push_back(key);
        DbConnection::Batch batch(connection_);
        RequireStarted(connection_, batch);
        DbResult result;
        RunStatement(connection_, update, &result);  // raises; the edit stays pending
        // Zero changed rows means no row has that key any more; the throw rolls the batch back and
        // leaves the edit pending.
        if (result.changes == 0)
            throw DbError(DbText::RowGone(table_));
        std::vector<SqlValue> stored = ReadRow(QuotedName(columns_[keyColumn]), key, written);
        Commit(connection_, batch);
        rows_[current_] = std::move(stored);
        state_ = State::Browse;
        pending_.clear();
        emit RowChanged(current_);
        return;
    }

    SqlStatement insert{"INSERT INTO " + QuotedName(table_), {}};
    if (pending_.empty()) {
        // An insert with no fields set lets the table fill every column with its defaults.
        insert.sql += " DEFAULT VALUES";
    } else {
        std::string names;
        std::string marks;
        for (size_t i = 0; i < pending_.size(); ++i) {
            names += (i ? "," : "") + QuotedName(columns_[pending_[i].first]);
            marks += i ? ",?" : "?";
            insert.params.push_back(pending_[i].second);
        }
        insert.sql += " (" + names + ") VALUES (" + marks + ")";
    }
    DbConnection::Batch batch(connection_);
    RequireStarted(connection_, batch);
    RunStatement(connection_, insert, nullptr);  // raises; the insert stays pending
    // The new row is read back by rowid and not by the key column, because the table may assign
    // the key itself.
    const long long rowid = sqlite3_last_insert_rowid(connection_.Handle());
    std::vector<SqlValue> stored = ReadRow("rowid", rowid, written);
    Commit(connection_, batch);
    rows_.push_back(std::move(stored));
    state_ = State::Browse;
    pending_.clear();
    bof_ = eof_ = false;
    // The inserted row is appended and becomes current whatever the statement's order, and it
    // stays last until the next Refresh.
    current_ = RecordCount() - 1;
    emit RowsReset();
    emit CurrentRowChanged(current_);
}

void DbDataSet::Cancel()
{
    if (state_ == State::Edit || state_ == State::Insert)
        state_ = State::Browse;
    pending_.clear();
}

void DbDataSet::Delete()
{
    // Deleting an unposted insert only drops it, because nothing has been written to the file yet.
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    Cancel();
    RequireCurrentRow();
    const int keyColumn = RequireKeyColumn();
    const std::string sql =
        "DELETE FROM " + QuotedName(table_) + " WHERE " + QuotedName(columns_[keyColumn]) + "=?";
    RunStatement(connection_, {sql, {rows_[current_][keyColumn]}}, nullptr);
    // The cached row is removed only after the DELETE has run, because RunStatement throws on
    // failure.
    rows_.erase(rows_.begin() + current_);
    // The following row takes the deleted row's place. Deleting the last row moves to the new last
    // row, and deleting the only row leaves current_ at -1.
    current_ = std::min(current_, RecordCount() - 1);
    bof_ = eof_ = rows_.empty();
    emit RowsReset();
    emit CurrentRowChanged(current_);
}
