#pragma once
// A collection engine over a fresh library in a temporary AppDir, a recording window, and a
// fake novel site on 127.0.0.1. Texts given to the helpers are UTF-8; the library holds GB18030.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/LibraryFiles.h"
#include "db/Records.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/EngineHost.h"
#include "support/FakeNovelSite.h"
#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"

// What the engine showed in the window, in order.
class RecordingHost : public EngineHost {
public:
    void ShowStatus(int panel, const std::string& text) override
    {
        (panel == 0 ? activities : states).push_back(GbToUtf8(text));
        if (panel == 0 && onActivity)
            onActivity(activities.back());
    }
    bool HasBook(const std::string& bookKey) override { return !deletedBooks.count(bookKey); }
    void MarkBusyBook(const std::string& bookKey) override { busy.push_back(bookKey); }
    void AddUnread(const std::string& bookKey, int delta) override { unread[bookKey] += delta; }
    void ChaptersChanged(const std::string& bookKey) override { changed.push_back(bookKey); }
    void ShowEngineRunning(bool isRunning) override
    {
        running = isRunning;
        if (!running)
            ++finishedUpdates;
    }
    void EnableStopCommand(bool enabled) override { stopEnabled = enabled; }
    void Inform(const std::string& text) override { informed.push_back(GbToUtf8(text)); }
    void ReportError(const std::string& text) override { errors.push_back(GbToUtf8(text)); }
    void ShowPage(const std::string& path) override { pages.push_back(path); }
    void UpdateFinished(const UpdateSummary& summary) override
    {
        summaries.push_back(summary);
        EngineHost::UpdateFinished(summary);
    }

    bool Shown(const std::string& activity) const
    {
        for (const std::string& text : activities)
            if (text == activity)
                return true;
        return false;
    }

    std::vector<std::string> activities, states, busy, changed, informed, errors, pages;
    std::map<std::string, int> unread;
    std::map<std::string, bool> deletedBooks;
    std::vector<UpdateSummary> summaries;  // one per ended update
    // Runs after each activity shown (UTF-8), to act at a given moment of an update.
    std::function<void(const std::string&)> onActivity;
    bool running = false;
    bool stopEnabled = false;
    int finishedUpdates = 0;
};

class EngineTest : public ::testing::Test {
protected:
    // Small templates, so that stored pages can be compared whole.
    static constexpr const char* kArticle = "<title>[[title]]</title><div id=content>[[Content]]</div>";
    static constexpr const char* kBookList =
        "<h1>[[BookName]]</h1>[[author]]<table id=t_body>[[Content]]</table>";

    void SetUp() override
    {
        ASSERT_TRUE(CreateDatabaseFile(dir.File(kDatabaseFileName), kDatabasePassword));
        ASSERT_TRUE(connection.Open(dir.File(kDatabaseFileName), kDatabasePassword));
        for (const SqlStatement& statement : Sql::SchemaStatements())
            ASSERT_TRUE(ExecSql(query, statement));
        engine = std::make_unique<CollectionEngine>(host, connection);
        engine->ArticleTemplate = kArticle;
        engine->BookListTemplate = kBookList;
    }

    void TearDown() override
    {
        engine->Shutdown();
        engine.reset();
    }

    // A rule for the fake site: contents between "<!--list-->" and "<!--/list-->", text between
    // "<!--text-->" and "<!--/text-->"; the patterns in UTF-8.
    void AddRule(const std::string& dellink = "", const std::string& delword = "",
                 const std::string& ruleHost = "")
    {
        const std::vector<SqlValue> values = {
            std::string("site"),        ruleHost.empty() ? site.Host() : ruleHost,
            std::string("<!--list-->"), std::string("<!--/list-->"),
            std::string("<!--text-->"), std::string("<!--/text-->"),
            Utf8ToGb(delword),          Utf8ToGb(dellink)};
        ASSERT_TRUE(ExecSql(query, Sql::InsertRuleColumns(values)));
    }

    // Adds a book (category 0) and returns its record, as the library tree holds it.
    TMType AddBook(const std::string& utf8Name, const std::string& path, const std::string& ddimg = "1")
    {
        TMType book;
        book.name = Utf8ToGb(utf8Name);
        book.address = site.Address(path);
        book.startadr = "1";
        book.endadr = "1";
        book.ddimg = ddimg;
        EXPECT_TRUE(ExecSql(query, Sql::InsertBook(book.name, book.address, "1", "1", ddimg, 0)));
        EXPECT_TRUE(OpenSql(query, Sql::SelectMaxBookId()));
        book.id = query.AsString(0);
        return book;
    }

    // A contents page with these (href, title) links, GB18030.
    static std::string TocPage(const std::vector<std::pair<std::string, std::string>>& links)
    {
        std::string page = "<html><body><p>header <a href=\"/other.htm\">x</a></p><!--list--><ul>";
        for (const auto& [href, title] : links)
            page += "<li><a href=\"" + href + "\">" + title + "</a></li>";
        return Utf8ToGb(page + "</ul>\n<!--/list--></body></html>");
    }
    // A chapter page whose text is `utf8Body`, GB18030.
    static std::string ChapterPage(const std::string& utf8Body)
    {
        return Utf8ToGb("<html><body><div><!--text-->" + utf8Body + "\n<!--/text--></div></body></html>");
    }

    // Runs the event loop until the update has ended (or 20 s passed).
    bool RunUpdate(const std::function<void()>& start)
    {
        const int before = host.finishedUpdates;
        start();
        return WaitFor([&] { return host.finishedUpdates > before && engine->UpdateState == 0; });
    }
    static bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        // Wakes the loop now and then, so that the condition is looked at without spinning.
        QTimer tick;
        tick.start(10);
        while (!done()) {
            if (clock.elapsed() > milliseconds)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // The chapter rows of a book as "address|namec|addressb|type|typeb" lines (UTF-8).
    std::string ChapterRows(const std::string& bookKey)
    {
        DbQuery reader(connection);
        reader.Open(Sql::SelectBookChapters(bookKey));
        std::string text;
        for (reader.First(); !reader.Eof(); reader.Next())
            text += reader.AsString("address") + "|" + GbToUtf8(reader.AsString("namec")) + "|" +
                    reader.AsString("addressb") + "|" + reader.AsString("type") + "|" +
                    reader.AsString("typeb") + "\n";
        return text;
    }
    std::string ChapterDay(const std::string& bookKey, const std::string& number)
    {
        DbQuery reader(connection);
        reader.Open(Sql::SelectBookChapters(bookKey));
        for (reader.First(); !reader.Eof(); reader.Next())
            if (reader.AsString("address") == number)
                return reader.AsString("dtime");
        return "?";
    }
    void SetChapterType(const std::string& bookKey, const std::string& number, int type)
    {
        DbQuery writer(connection);
        writer.Execute({"update booktit set type=? where name=? and address=?",
                        {static_cast<long long>(type), bookKey, number}});
    }
    // A stored file as UTF-8 ("" when missing).
    static std::string StoredText(const std::string& path) { return GbToUtf8(ReadFileBytes(path)); }

    TempAppDir dir{false};
    DbConnection connection;
    DbQuery query{connection};
    RecordingHost host;
    FakeNovelSite site;
    std::unique_ptr<CollectionEngine> engine;
};
