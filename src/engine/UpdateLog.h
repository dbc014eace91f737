#pragma once
// The update log: the failures of the last updates, kept in the library in tables of their
// own (created when missing, so an older library gains them on first use), and the plan to
// fetch the failed items again.
#include <string>
#include <vector>

#include "engine/UpdateErrors.h"

class DbConnection;

class UpdateLog {
public:
    explicit UpdateLog(DbConnection& database);

    // Records one ended update with its failures (none is fine: it still counts as one of the
    // kept updates) and drops the failures of older updates. False when the library refused.
    bool Record(const UpdateLogEntries& failures);
    // Every kept failure, newest update first, each update's failures in the order they came.
    UpdateLogEntries Load();

    static constexpr int kKeptUpdates = 10;

private:
    bool EnsureTables();

    DbConnection& database_;
};

// What "重试失败项" fetches for one book: its contents again (a failed contents page), or the
// listed chapters (by source address) whose page or pictures failed.
struct RetryStep {
    std::string bookKey{};
    bool contents = false;
    std::vector<std::string> chapterAddresses{};
};

// The failures grouped by book, in the order the books first appear; each chapter once. A book
// whose contents failed is updated whole, which fetches its unfetched chapters as well.
std::vector<RetryStep> PlanRetry(const UpdateLogEntries& failures);
