#pragma once
// "重试失败项": the failed items of the update log fetched again, book after book, through the
// engine's re-download commands (a failed contents page by updating its book).
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "db/Records.h"
#include "engine/UpdateLog.h"

class CollectionEngine;
class DbConnection;

class FailureRetry {
public:
    // The book with this key as the library holds it, or nothing when it is gone.
    using BookLookup = std::function<std::optional<TMType>(const std::string& bookKey)>;

    FailureRetry(CollectionEngine& engine, DbConnection& database, BookLookup lookup);

    // Plans the retry and starts its first step; false when nothing was left to fetch or an
    // update is running.
    bool Start(const UpdateLogEntries& failures);
    // The engine's update has ended: the next step starts. False when the retry is over.
    bool Continue();
    void Cancel() { steps_.clear(); }
    bool Running() const { return !steps_.empty(); }

private:
    CollectionEngine& engine_;
    DbConnection& database_;
    BookLookup lookup_;
    std::deque<RetryStep> steps_;
    bool inside_ = false;
};
