// The main window during an update: the real window (library tree, chapter grid showing the
// book, reading pane showing a page) updating a 500-chapter book from a fake site that answers
// after a simulated round trip. Run it on a real X server (Xvfb) so that the window is composed
// the way users' machines without a graphics driver compose it, for example
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_window
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QWindow>

#include <sys/resource.h>

#include <memory>
#include <string>

#include "BenchBook.h"
#include "app/LibraryTree.h"
#include "app/TForm1.h"
#include "app/TaloranApp.h"
#include "app/TaloranApplication.h"
#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "reader/TReaderView.h"
#include "support/FakeNovelSite.h"
#include "support/ScriptedPrompts.h"
#include "support/TempAppDir.h"
#include "toolkit/AppDir.h"
#include "toolkit/TextCodec.h"

namespace {

using benchbook::ChapterPage;
using benchbook::TocPage;

// Counts the top-level window's repaints: each update request is one composition of the window.
class RepaintCounter : public QObject {
public:
    int repaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++repaints;
        return QObject::eventFilter(watched, event);
    }
};

// Processor time of every thread of the process (the renderer's threads included), in ms.
double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Sleeps in the event loop until the predicate holds (looked at after each event, and at least
// every 50 ms) or the time is up.
template <class Predicate>
bool RunUntil(Predicate done, int milliseconds)
{
    QTimer wake;
    wake.start(50);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The program started on a library with one rule and one book, its window shown, the book
// chosen in the tree and a page in the reading pane.
struct Program {
    Program()
    {
        const std::string path = AppDir() + kDatabaseFileName;
        CreateDatabaseFile(path, kDatabasePassword);
        {
            DbConnection connection;
            connection.Open(path, kDatabasePassword);
            DbQuery query(connection);
            for (const SqlStatement& statement : Sql::SchemaStatements())
                ExecSql(query, statement);
            ExecSql(query, Sql::InsertRuleColumns({std::string("r"), site.Host(), std::string("<!--list-->"),
                                                   std::string("<!--/list-->"), std::string("<!--text-->"),
                                                   std::string("<!--/text-->"), std::string("广告"),
                                                   std::string("ad\\.htm")}));
            ExecSql(query,
                    Sql::InsertBook(Utf8ToGb("长书"), site.Address("/book/index.htm"), "1", "1", "1", 0));
        }
        app = std::make_unique<TaloranApp>(prompts);
        form = app->Form1();
        form->resize(1280, 1000);
        form->show();
        RunUntil([&] { return form->windowHandle() && form->windowHandle()->isExposed(); }, 10000);

        QTreeWidgetItem* book = form->TreeView1->topLevelItem(0)->child(0);
        form->TreeView1->expandAll();
        form->TreeView1MouseDown(Qt::LeftButton, form->TreeView1->visualItemRect(book).center());

        WriteFileBytes(dir.File("page.htm"), "<html><head><meta charset=gbk><title>p</title></head><body>" +
                                                 ChapterPage(8 * 1024) + "</body></html>");
        bool loaded = false;
        QObject::connect(form->ReaderView->Browser(), &QWebEngineView::loadFinished, [&] { loaded = true; });
        form->ReaderView->NavigateTo(dir.File("page.htm"));
        RunUntil([&] { return loaded; }, 20000);
        QObject::disconnect(form->ReaderView->Browser(), &QWebEngineView::loadFinished, nullptr, nullptr);
        // Let the first paints of the page settle.
        QElapsedTimer settle;
        settle.start();
        RunUntil([&] { return settle.elapsed() > 500; }, 1000);
    }
    ~Program() { form->Engine->Shutdown(); }

    FakeNovelSite site;
    TempAppDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TaloranApp> app;
    TForm1* form = nullptr;
};

void BM_WindowUpdate(benchmark::State& state)
{
    constexpr int kChapters = 500;
    const int roundTripMs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Program program;
        program.site.SetPage("/book/index.htm", TocPage(kChapters));
        const std::string chapter = ChapterPage(20 * 1024);
        for (int i = 0; i < kChapters; ++i)
            program.site.SetPage("/book/" + std::to_string(100000 + i) + ".htm", chapter);
        program.site.SetRoundTrip(roundTripMs);
        RepaintCounter counter;
        program.form->installEventFilter(&counter);
        TForm1* form = program.form;
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = ProcessCpuMs();
        form->Engine->QueueBooks({form->CurrentBookNode->Record}, false);
        const bool finished = RunUntil([&] { return form->Engine->UpdateState == 0; }, 600000);
        const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const double cpu = ProcessCpuMs() - cpuBefore;

        state.PauseTiming();
        state.counters["cpu_ms_per_chapter"] = cpu / kChapters;
        program.form->removeEventFilter(&counter);
        state.counters["ms_per_chapter"] = milliseconds / kChapters;
        state.counters["repaints_per_s"] = counter.repaints / (milliseconds / 1000.0);
        state.counters["grid_rows"] = form->ADODataSet1.RecordCount();
        state.counters["paint_interval_ms"] =
            std::chrono::duration<double, std::milli>(form->ReportInterval()).count();
        if (!finished)
            state.SkipWithError("the update did not end");
        else if (!program.prompts.shown.empty())
            state.SkipWithError(GbToUtf8(program.prompts.shown.front().text).c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowUpdate)
    ->Arg(20)
    ->Arg(0)
    ->ArgName("round_trip_ms")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The same window doing nothing for five seconds: what it costs when no update runs.
void BM_WindowIdle(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Program program;
        RepaintCounter counter;
        program.form->installEventFilter(&counter);
        state.ResumeTiming();
        const double cpuBefore = ProcessCpuMs();
        QElapsedTimer clock;
        clock.start();
        RunUntil([&] { return clock.elapsed() >= 5000; }, 6000);
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        program.form->removeEventFilter(&counter);
        state.counters["repaints_per_s"] = counter.repaints / seconds;
        state.counters["cpu_ms_per_s"] = (ProcessCpuMs() - cpuBefore) / seconds;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowIdle)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TaloranApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
