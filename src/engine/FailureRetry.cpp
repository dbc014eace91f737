/*
 * Fetches an update log's failures again, book by book. Start queues the planned steps, and
 * Continue runs them while the engine is idle. It stops once a step leaves the engine busy and
 * resumes after each update ends. A step may first update the book's contents, then re-fetch the
 * chapters that are still listed or missing pictures.
 */
#include "engine/FailureRetry.h"

#include "db/DbQuery.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/EngineRecords.h"

FailureRetry::FailureRetry(CollectionEngine& engine, DbConnection& database, BookLookup lookup)
    : engine_(engine), database_(database), lookup_(std::move(lookup))
{}

bool FailureRetry::Start(const UpdateLogEntries& failures)
{
    if (engine_.UpdateState != CollectionEngine::Idle)
        return false;
    const std::vector<RetryStep> planned = PlanRetry(failures);
    steps_.assign(planned.begin(), planned.end());
    return Continue();
}

bool FailureRetry::Continue()
{
    // A command that ends at once reports its end from inside the call that started it.
    if (inside_)
        return true;
    inside_ = true;
    while (!steps_.empty() && engine_.UpdateState == CollectionEngine::Idle) {
        RetryStep& step = steps_.front();
        const std::optional<TMType> book = lookup_(step.bookKey);
        // A book gone from the library drops its whole step.
        if (!book) {
            steps_.pop_front();
            continue;
        }
        if (step.contents) {
            // The flag is cleared before queueing and the step stays at the front, so the next
            // Continue fetches its chapters instead of updating the contents again.
            step.contents = false;
            engine_.QueueBooks({*book}, false);
            continue;
        }
        // Only what is still missing: a chapter stored since (by the contents update above, or
        // by hand) is not fetched again.
        std::vector<ChapterRow> rows;
        DbQuery query(database_);
        for (const std::string& address : step.chapterAddresses) {
            if (!OpenSql(query, Sql::SelectChapterBySource(book->id, address)) || query.RecordCount() == 0)
                continue;
            query.First();
            const int state = query.AsInteger(3);
            if (state != static_cast<int>(ChapterState::Listed) &&
                state != static_cast<int>(ChapterState::MissingPictures))
                continue;
            rows.push_back({.address = query.AsString(2),
                            .addressb = query.AsString(0),
                            .namec = query.AsString(1),
                            .nameb = book->name,
                            .name = book->id,
                            .dtime = "",
                            .type = state,
                            .typeb = 0});
        }
        steps_.pop_front();
        engine_.RefetchChapters(*book, rows);
    }
    inside_ = false;
    // The loop leaves steps behind only while the engine is busy, so false means every step is
    // done.
    return engine_.UpdateState != CollectionEngine::Idle;
}
