/*
 * Runs one statement and holds its whole result in memory as a flat, row-major cell list with a
 * forward cursor. Open and Execute both close the query first and then hand the statement to
 * RunStatement; Open keeps the columns and cells, while Execute keeps nothing. Every accessor
 * calls RequireActive, which throws the stored closedReason_. After a failed run, later reads
 * therefore report the engine's message rather than the generic one.
 */
#include "db/DbQuery.h"

#include "db/DbError.h"
#include "db/DbMessages.h"
#include "db/DbStatementRunner.h"
#include "toolkit/TextCodec.h"

namespace {

const std::string& NotOpenReason()
{
    static const std::string reason = DbText::QueryNotOpen();
    return reason;
}

}  // namespace

DbQuery::DbQuery(DbConnection& connection) : connection_(connection), closedReason_(NotOpenReason()) {}

void DbQuery::Close()
{
    // An inactive query keeps its reason, so closing after a failed run does not erase that run's
    // message.
    if (active_)
        closedReason_ = NotOpenReason();
    active_ = false;
    columns_.clear();
    cells_.clear();
    rowCount_ = 0;
    current_ = 0;
}

void DbQuery::Execute(const SqlStatement& statement)
{
    Close();
    try {
        RunStatement(connection_, statement, nullptr);
    } catch (const std::exception& e) {
        closedReason_ = e.what();
        throw DbError(e.what());
    }
    closedReason_ = NotOpenReason();
}

void DbQuery::Open(const SqlStatement& statement)
{
    Close();
    DbResult result;
    try {
        RunStatement(connection_, statement, &result);
    } catch (const std::exception& e) {
        closedReason_ = e.what();
        throw DbError(e.what());
    }
    columns_ = std::move(result.columns);
    cells_ = std::move(result.cells);
    // The row count comes from the flat cell count: 3 columns and 12 cells give 4 rows. A result
    // with no columns counts as 0 rows.
    rowCount_ = columns_.empty() ? 0 : cells_.size() / columns_.size();
    current_ = 0;
    active_ = true;
}

void DbQuery::RequireActive() const
{
    if (!active_)
        throw DbError(closedReason_);
}

void DbQuery::RequireRow() const
{
    RequireActive();
    if (current_ >= rowCount_)
        throw DbError(DbText::NoCurrentRow());
}

int DbQuery::RecordCount() const
{
    RequireActive();
    return static_cast<int>(rowCount_);
}

void DbQuery::First()
{
    RequireActive();
    current_ = 0;
}

void DbQuery::Next()
{
    RequireActive();
    // Next stops at rowCount_, one past the last row. Eof therefore stays true there, and
    // RequireRow throws.
    if (current_ < rowCount_)
        ++current_;
}

bool DbQuery::Eof() const
{
    RequireActive();
    return current_ >= rowCount_;
}

int DbQuery::FieldCount() const
{
    RequireActive();
    return static_cast<int>(columns_.size());
}

std::string DbQuery::FieldName(int column) const
{
    RequireActive();
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        throw DbError(DbText::NoColumn(column));
    return columns_[column];
}

int DbQuery::ColumnIndex(const std::string& columnName) const
{
    RequireActive();
    for (size_t c = 0; c < columns_.size(); ++c)
        if (SameTextIgnoringCase(columns_[c], columnName))
            return static_cast<int>(c);
    throw DbError(DbText::NoColumnNamed(columnName));
}

std::string DbQuery::AsString(int column) const
{
    RequireRow();
    FieldName(column);
    // FieldName above does the column range check. The cells are row-major, so row 2, column 1 of
    // a 3-column result is cell 2*3+1 = 7.
    return ValueAsString(cells_[current_ * columns_.size() + column]);
}

std::string DbQuery::AsString(const std::string& columnName) const
{
    return AsString(ColumnIndex(columnName));
}

int DbQuery::AsInteger(int column) const
{
    RequireRow();
    FieldName(column);
    return ValueAsInteger(cells_[current_ * columns_.size() + column]);
}

int DbQuery::AsInteger(const std::string& columnName) const
{
    return AsInteger(ColumnIndex(columnName));
}

// Any exception becomes false. The failure message stays in the query and is what its accessors
// throw afterwards.
bool ExecSql(DbQuery& query, const SqlStatement& statement)
{
    try {
        query.Execute(statement);
        return true;
    } catch (...) {
        return false;
    }
}

bool OpenSql(DbQuery& query, const SqlStatement& statement)
{
    try {
        query.Open(statement);
        return true;
    } catch (...) {
        return false;
    }
}
