// The collection engine: the contents analysis of a long table of contents, the extraction of
// a long chapter, and a whole update from a fake site that answers after a simulated round trip.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "BenchBook.h"
#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/EngineHost.h"
#include "support/FakeNovelSite.h"
#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"

namespace {

using benchbook::ChapterPage;
using benchbook::TocPage;

// The engine's host for benchmarks. It ignores most callbacks but counts finished runs, gathers
// errors and can forward status texts from the first panel.
class QuietHost : public EngineHost {
public:
    void ShowStatus(int panel, const std::string& text) override
    {
        if (panel == 0 && onActivity)
            onActivity(text);
    }
    // Every book is reported as present in the library.
    bool HasBook(const std::string&) override { return true; }
    void MarkBusyBook(const std::string&) override {}
    void AddUnread(const std::string&, int) override {}
    void ChaptersChanged(const std::string&) override {}
    // Counts only the reports that the engine stopped running; RunUntilIdle waits for this count
    // to change.
    void ShowEngineRunning(bool running) override { finished += running ? 0 : 1; }
    void EnableStopCommand(bool) override {}
    void Inform(const std::string&) override {}
    // Errors arrive as 8-bit text and are converted to UTF-8 so that SkipWithError can print them.
    void ReportError(const std::string& text) override { errors += GbToUtf8(text) + "\n"; }
    void ShowPage(const std::string&) override {}
    int finished = 0;
    std::string errors;
    // Runs after each text of the status bar's first panel.
    std::function<void(const std::string&)> onActivity;
};

// A library with one rule and one book, and an engine over it.
struct Library {
    Library()
    {
        CreateDatabaseFile(dir.File(kDatabaseFileName), kDatabasePassword);
        connection.Open(dir.File(kDatabaseFileName), kDatabasePassword);
        for (const SqlStatement& statement : Sql::SchemaStatements())
            ExecSql(query, statement);
        // The rule's markers are the ones BenchBook's pages use, and its host is the fake site's,
        // so the engine applies the rule to those pages.
        ExecSql(query, Sql::InsertRuleColumns({std::string("r"), site.Host(), std::string("<!--list-->"),
                                               std::string("<!--/list-->"), std::string("<!--text-->"),
                                               std::string("<!--/text-->"), std::string("广告"),
                                               std::string("ad\\.htm")}));
        ExecSql(query, Sql::InsertBook(Utf8ToGb("长书"), site.Address("/book/index.htm"), "1", "1", "1", 0));
        // The engine is declared after host and connection and is therefore destroyed before them.
        // Shutdown runs first, in the destructor.
        engine = std::make_unique<CollectionEngine>(host, connection);
        std::ifstream article(std::string(TALORAN_MODEL_DIR) + "/article.htm", std::ios::binary);
        std::ifstream list(std::string(TALORAN_MODEL_DIR) + "/booklist.htm", std::ios::binary);
        engine->ArticleTemplate.assign(std::istreambuf_iterator<char>(article), {});
        engine->BookListTemplate.assign(std::istreambuf_iterator<char>(list), {});
        // Mirrors the book row inserted above, id "1" with the same name, address and "1" fields.
        book.id = "1";
        book.name = Utf8ToGb("长书");
        book.address = site.Address("/book/index.htm");
        book.startadr = book.endadr = book.ddimg = "1";
    }
    ~Library() { engine->Shutdown(); }

    // Takes a snapshot of the count first, so it returns only after one further finish report. It
    // waits for as long as no report comes.
    void RunUntilIdle()
    {
        const int before = host.finished;
        // Sleeps until the next event: the worker's report or a step's timer.
        while (host.finished == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    FakeNovelSite site;
    TempAppDir dir{false};
    DbConnection connection;
    DbQuery query{connection};
    QuietHost host;
    std::unique_ptr<CollectionEngine> engine;
    TMType book;
};

// "更新目录" of the book: the page fetched over loopback, then analysed.
void BM_ContentsAnalysis(benchmark::State& state)
{
    // The 5,000-link contents page is built once, outside the loop.
    const std::string page = TocPage(5000);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh library each iteration, built while timing is paused.
        Library library;
        library.site.SetPage("/book/index.htm", page);
        // With known = 1, an untimed first analysis stores the chapters, so the timed one works on
        // a book that already has them; with 0, the timed one starts from an empty book.
        const bool known = state.range(0) == 1;
        auto analyse = [&] {
            library.engine->QueueBooks({library.book}, true);
            library.RunUntilIdle();
        };
        if (known)
            analyse();
        state.ResumeTiming();
        analyse();
    }
}
BENCHMARK(BM_ContentsAnalysis)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("known")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// "重新下载" of one chapter, the page fetched over loopback. Stopped when the chapter says
// "…更新完成": its page is written, its row updated and its pictures queued; the chain then stops
// instead of fetching them.
void BM_ChapterExtraction(benchmark::State& state)
{
    // One library serves every iteration, with the same chapter fetched each time.
    Library library;
    // About 100 KB of text with 20 picture tags spread through it.
    library.site.SetPage("/book/1.htm", ChapterPage(100 * 1024, 20));
    ChapterRow row;
    row.name = library.book.id;
    row.nameb = library.book.name;
    row.address = "100001";
    row.addressb = library.site.Address("/book/1.htm");
    row.namec = Utf8ToGb("第一章");
    // The status text the engine shows for this chapter, the chapter's title followed by "更新完成".
    const std::string stored = row.namec + Utf8ToGb("更新完成");
    int stores = 0;
    library.host.onActivity = [&](const std::string& text) {
        if (text == stored) {
            ++stores;
            // Called from within the status callback, so the chain stops right after the store and
            // before fetching pictures.
            library.engine->StopUpdate();
        }
    };
    for (auto _ : state) {
        library.engine->RefetchChapters(library.book, {row});
        library.RunUntilIdle();
    }
    // A step that stored nothing would be measured as fast.
    if (stores != static_cast<int>(state.iterations()) || !library.host.errors.empty())
        state.SkipWithError(("the chapter was not stored each time: " + library.host.errors).c_str());
}
BENCHMARK(BM_ChapterExtraction)->Unit(benchmark::kMillisecond);

// Reads the VmHWM line of /proc/self/status in kB. stol skips the spaces after the label and stops
// at " kB". The result is 0 when the line is absent.
long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Same as above for VmRSS, the current resident size in kB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void BM_WholeUpdate(benchmark::State& state)
{
    constexpr int kChapters = 500;
    const int roundTripMs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Library library;
        // TocPage(500) links 100000.htm to 100499.htm, the pages set just below.
        library.site.SetPage("/book/index.htm", TocPage(kChapters));
        const std::string chapter = ChapterPage(20 * 1024, 0);
        for (int i = 0; i < kChapters; ++i)
            library.site.SetPage("/book/" + std::to_string(100000 + i) + ".htm", chapter);
        library.site.SetRoundTrip(roundTripMs);
        // On Linux, writing 5 to clear_refs resets the peak resident size to the current one, so
        // the peak read later covers only this update.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long idle = ResidentKiB();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        library.engine->QueueBooks({library.book}, false);
        library.RunUntilIdle();
        const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        // For example, 10,000 ms over 500 chapters gives 20 ms per chapter.
        state.counters["ms_per_chapter"] = milliseconds / kChapters;
        // Peak minus the idle baseline, converted from KiB to MiB.
        state.counters["peak_over_idle_MiB"] = static_cast<double>(PeakResidentKiB() - idle) / 1024.0;
        state.counters["connections"] = library.site.ConnectionCount();
        if (!library.host.errors.empty())
            state.SkipWithError(library.host.errors.c_str());
        state.ResumeTiming();
    }
}
// Real time, because the work runs in the event loop and the engine's threads rather than only in
// this thread's CPU time.
BENCHMARK(BM_WholeUpdate)
    ->Arg(20)
    ->Arg(0)
    ->ArgName("round_trip_ms")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Created before the benchmarks run because the engine, the fake site and RunUntilIdle's
    // processEvents need the Qt event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
