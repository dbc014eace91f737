/*
 * Keeps the failures of the last updates in two tables: updateruns has one row per ended update,
 * and updatelog has one row per failure, tied to its run. Record writes a run and its failures in
 * one transaction and drops runs beyond kKeptUpdates. Load reads them back, newest run first.
 * PlanRetry turns failures into one retry step per book.
 */
#include "engine/UpdateLog.h"

#include <algorithm>

#include "db/DbConnection.h"
#include "db/DbQuery.h"

UpdateLog::UpdateLog(DbConnection& database) : database_(database) {}

bool UpdateLog::EnsureTables()
{
    DbQuery query(database_);
    // IF NOT EXISTS lets this run before every Record and Load: tables already there are left as
    // they are.
    return ExecSql(query, {"CREATE TABLE IF NOT EXISTS updateruns (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "dtime TEXT, failures INTEGER)",
                           {}}) &&
           ExecSql(query, {"CREATE TABLE IF NOT EXISTS updatelog (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "run INTEGER, dtime TEXT, book TEXT, bookkey TEXT, chapter TEXT, "
                           "chapteraddress TEXT, address TEXT, kind INTEGER, reason TEXT)",
                           {}});
}

bool UpdateLog::Record(const UpdateLogEntries& failures)
{
    if (!EnsureTables())
        return false;
    // Each early return below leaves the batch without Commit.
    DbConnection::Batch batch(database_);
    if (!batch.Started())
        return false;
    DbQuery query(database_);
    if (!ExecSql(query, {"insert into updateruns (dtime, failures) values (?, ?)",
                         {UpdateLogTime(), static_cast<long long>(failures.size())}}) ||
        !OpenSql(query, {"select max(id) from updateruns", {}}))
        return false;
    // Every failure row carries this id, which ties it to the run and decides whether it is kept.
    const long long run = query.AsInteger(0);
    for (const UpdateLogEntry& entry : failures)
        if (!ExecSql(query, {"insert into updatelog (run, dtime, book, bookkey, chapter, chapteraddress, "
                             "address, kind, reason) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {run, entry.time, entry.book, entry.bookKey, entry.chapter, entry.chapterAddress,
                              entry.address, static_cast<long long>(entry.kind), entry.reason}}))
            return false;
    // The ids of the newest kKeptUpdates runs: with 10 kept and 11 runs recorded, the oldest run
    // and all its failures are deleted.
    const std::string kept =
        "(select id from updateruns order by id desc limit " + std::to_string(kKeptUpdates) + ")";
    // Both deletes use the same subquery, so runs and their failures are trimmed to the same set
    // of runs.
    if (!ExecSql(query, {"delete from updatelog where run not in " + kept, {}}) ||
        !ExecSql(query, {"delete from updateruns where id not in " + kept, {}}))
        return false;
    return batch.Commit();
}

UpdateLogEntries UpdateLog::Load()
{
    UpdateLogEntries entries;
    if (!EnsureTables())
        return entries;
    DbQuery query(database_);
    // Newest run first; within a run, ids follow the order the failures were inserted.
    if (!OpenSql(query, {"select dtime, book, bookkey, chapter, chapteraddress, address, kind, reason "
                         "from updatelog order by run desc, id",
                         {}}))
        return entries;
    for (query.First(); !query.Eof(); query.Next())
        entries.push_back({.time = query.AsString(0),
                           .book = query.AsString(1),
                           .bookKey = query.AsString(2),
                           .chapter = query.AsString(3),
                           .chapterAddress = query.AsString(4),
                           .address = query.AsString(5),
                           .kind = query.AsInteger(6),
                           .reason = query.AsString(7)});
    return entries;
}

std::vector<RetryStep> PlanRetry(const UpdateLogEntries& failures)
{
    std::vector<RetryStep> steps;
    for (const UpdateLogEntry& entry : failures) {
        // A failure tied to no book cannot be fetched again, so it is dropped from the plan.
        if (entry.bookKey.empty())
            continue;
        // The linear search keeps the books in the order they first appear.
        auto step = std::find_if(steps.begin(), steps.end(),
                                 [&](const RetryStep& s) { return s.bookKey == entry.bookKey; });
        if (step == steps.end())
            step = steps.insert(steps.end(), RetryStep{.bookKey = entry.bookKey});
        // No chapter address marks a failed contents page; later entries of the same book still
        // add their chapter addresses.
        if (entry.chapterAddress.empty()) {
            step->contents = true;
            continue;
        }
        std::vector<std::string>& chapters = step->chapterAddresses;
        // Duplicates collapse: a failed chapter page and two of its failed pictures give one
        // address.
        if (std::find(chapters.begin(), chapters.end(), entry.chapterAddress) == chapters.end())
            chapters.push_back(entry.chapterAddress);
    }
    return steps;
}
