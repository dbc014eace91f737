// Library database: the table-of-contents step's lookups and inserts, and the unread counts of a
// large library.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Schema.h"
#include "db/Statements.h"

namespace {

// Each timed step looks up and inserts this many chapters, so the items processed equal iterations
// × 5000.
constexpr int kChaptersPerStep = 5000;
constexpr int kBooks = 1000;
// With 1,000 books, the built library holds 2,000 chapters per book.
constexpr int kLibraryChapters = 2000000;

// A database file in a temporary folder that is removed with it.
class ScratchLibrary {
public:
    ScratchLibrary()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "taloran-bench-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so afterwards pattern names
        // the folder it created.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        if (!CreateDatabaseFile(Path(), kDatabasePassword))
            throw std::runtime_error("cannot create the database");
        // The constructor throws at the first step that fails; the connection is open only when it
        // returns.
        Reopen();
    }
    // A connection as the program opens it.
    void Reopen()
    {
        if (!connection.Open(Path(), kDatabasePassword))
            throw std::runtime_error("cannot open the database: " + connection.LastError());
    }
    std::string Path() const { return folder_ + "/" + kDatabaseFileName; }
    ~ScratchLibrary()
    {
        // The connection is closed before the folder and its database file are removed.
        connection.Close();
        std::filesystem::remove_all(folder_);
    }

    DbConnection connection;

private:
    std::string folder_;
};

// Runs every schema statement in order. With withIndexes false, it skips those that start with
// "CREATE INDEX" (rfind at 0 tests the prefix), so bulk inserts don't maintain indexes until
// EnsureIndexes builds them.
void CreateTables(DbConnection& connection, bool withIndexes)
{
    DbQuery query(connection);
    for (const SqlStatement& statement : Sql::SchemaStatements()) {
        if (!withIndexes && statement.sql.rfind("CREATE INDEX", 0) == 0)
            continue;
        query.Execute(statement);
    }
}

// Each iteration uses a new book id (1, 2, 3…), so every lookup finds nothing and all 5000
// chapters are inserted. The table grows by 5000 rows per step, and later steps search a larger
// table.
void BM_TableOfContentsStep(benchmark::State& state)
{
    ScratchLibrary library;
    CreateTables(library.connection, true);
    DbQuery query(library.connection);
    int step = 0;
    for (auto _ : state) {
        const std::string book = std::to_string(++step);
        // Groups the step's lookups and inserts until Commit below.
        DbConnection::Batch batch(library.connection);
        for (int c = 0; c < kChaptersPerStep; ++c) {
            const std::string source =
                "http://www.example.com/book/" + book + "/" + std::to_string(7000000 + c) + ".html";
            OpenSql(query, Sql::SelectChapterBySource(book, source));
            // Only a chapter whose source address is not yet stored is inserted.
            if (query.RecordCount() == 0)
                ExecSql(query, Sql::InsertChapter(book, "Book name", "Chapter title " + std::to_string(c),
                                                  std::to_string(100001 + c), source));
        }
        if (!batch.Commit())
            state.SkipWithError("commit failed");
    }
    state.SetItemsProcessed(state.iterations() * kChaptersPerStep);
}
// Five steps leave 25,000 chapters in the table by the end.
BENCHMARK(BM_TableOfContentsStep)->Unit(benchmark::kMillisecond)->Iterations(5);

// 2,000,000 chapters over 1,000 books, interleaved as a library that grew over time, half of
// each book read. Built once, by the engine itself, indexes last.
ScratchLibrary& LargeLibrary()
{
    // A function-local static: built on the first call, then shared by every later call until the
    // program exits.
    static std::unique_ptr<ScratchLibrary> library = [] {
        auto made = std::make_unique<ScratchLibrary>();
        CreateTables(made->connection, false);
        DbQuery query(made->connection);
        // A throwaway file: no journal, no syncs, a big cache for sorting the indexes.
        query.Execute({"PRAGMA cache_size=-262144", {}});
        query.Execute({"PRAGMA temp_store=MEMORY", {}});
        query.Open({"PRAGMA journal_mode=OFF", {}});
        query.Execute({"PRAGMA synchronous=OFF", {}});
        DbConnection::Batch batch(made->connection);
        // Generates i from 0 to 1,999,999. Book i % 1000 + 1 spreads consecutive rows over all
        // books. Chapter number is i / 1000. typeb is 1 for i below 1,000,000, the first half.
        // type is -1 for every 97th row. For example, i = 1234 gives book 235, "Chapter title 1",
        // address 101002 and typeb 1.
        query.Execute(
            {"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
             "INSERT INTO booktit (name, nameb, namec, address, addressb, dtime, type, typeb) "
             "SELECT i % ?2 + 1, 'Book name', 'Chapter title ' || (i / ?2), 100001 + i / ?2, "
             "'http://www.example.com/book/' || (i % ?2 + 1) || '/' || i || '.html', "
             "'2024/01/01', CASE WHEN i % 97 = 0 THEN -1 ELSE 1 END, "
             "CASE WHEN i < ?1 / 2 THEN 1 ELSE 0 END FROM n",
             {static_cast<long long>(kLibraryChapters), static_cast<long long>(kBooks)}});
        // Indexes are built after the two million rows are in, inside the same batch.
        EnsureIndexes(made->connection);
        if (!batch.Commit())
            throw std::runtime_error("cannot build the library");
        // Opens again so the measured queries run on a connection opened the normal way.
        made->Reopen();
        return made;
    }();
    return *library;
}

// One unread query per book, 1,000 per iteration. The counter reports the total of the last
// iteration.
void BM_UnreadCountsOfLibrary(benchmark::State& state)
{
    ScratchLibrary& library = LargeLibrary();
    DbQuery query(library.connection);
    long long unread = 0;
    for (auto _ : state) {
        unread = 0;
        for (int book = 1; book <= kBooks; ++book) {
            OpenSql(query, Sql::SelectUnreadChapters(std::to_string(book)));
            unread += query.RecordCount();
        }
    }
    state.counters["unread"] = static_cast<double>(unread);
}
BENCHMARK(BM_UnreadCountsOfLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
