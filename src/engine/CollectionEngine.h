#pragma once
// The collection engine: three queues of work and a strict chain of downloads. An update
// fetches a book's table of contents, lists its new chapters, fetches each chapter with its
// pictures (and the further pages of a chapter split over several), and then goes on with the
// next book. Exactly one download is in flight at a time; every step runs on the thread that
// owns the engine (the window's), started by a one-shot timer once the download it needs is in.
//
// The chain never stands still: a failed download or an error inside a step skips the book,
// chapter or page concerned and the update goes on; the errors are shown together at the end.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DbQuery.h"
#include "db/Records.h"
#include "engine/EngineRecords.h"
#include "engine/UpdateErrors.h"
#include "toolkit/RegExp.h"

class DbConnection;
class DownloadShare;
class EngineHost;
class TDxHtmlParser;
class downloader;

class CollectionEngine : public QObject {
    Q_OBJECT
public:
    CollectionEngine(EngineHost& host, DbConnection& database, QObject* parent = nullptr);
    // Aborts a download in flight and waits for its thread.
    ~CollectionEngine() override;

    // The page templates (Model/booklist.htm and Model/article.htm), set once they are read.
    std::string BookListTemplate;
    std::string ArticleTemplate;
    // The one site whose chapter links carry the chapter's id in "chapterId"; empty: none.
    std::string ChapterIdHost;

    // --- commands ---
    // "更新全部" (tocOnly false) or "更新目录" (true) of these books, in this order.
    void QueueBooks(const std::vector<TMType>& books, bool tocOnly);
    // "停止更新": the download in flight and the step after it finish, then the update stops.
    void StopUpdate();
    // "重新下载" > "章节内容" (and the reading toolbar's "重新下载本章内容"), "空白章节",
    // "缺图章节": fetch chapters of `book` again. Nothing happens while an update runs.
    void RefetchChapters(const TMType& book, const std::vector<ChapterRow>& selected);
    void RefetchBlankChapters(const TMType& book);
    void RefetchChaptersMissingPictures(const TMType& book);
    // "重新生成目录": List.htm of the book anew from the database, then shown.
    void RebuildTocPage(const std::string& bookKey);
    // The book is about to be deleted: if the update works on it, the update stops, the
    // transfer in flight is aborted and nothing more is written for the book.
    void ForgetBook(const std::string& bookKey);
    // The window closes: the download in flight is aborted and waited for, nothing more runs.
    void Shutdown();

    // --- state ---
    int UpdateState = 0;  // 0 idle, 1 running, 2 stopping
    int TocOnly = 0;      // 1: list new chapters, fetch no content
    TMGzin CurrentRule;
    std::string UpdatingNode;  // key of the book shown busy; "" none
    std::string DownloadResult;
    TMFypage Fypage;
    int PictureFailed = 0;
    std::deque<TocEntry> TocQueue;
    std::deque<ChapterEntry> ChapterQueue;
    std::deque<PictureEntry> PictureQueue;
    QTimer Timer1;  // contents analysis
    QTimer Timer2;  // chapter extraction
    QTimer Timer3;  // picture completion
    QTimer Timer4;  // pages of a multi-page chapter

    // --- the chain ---
    void StartDownload(const std::string& url, const std::string& savePath, int mode, int kind);
    void NextTocDownload();
    void NextChapterDownload();
    void NextPictureDownload();
    void NextPageDownload();
    void OnDownloadProgress(std::int64_t count, std::int64_t total);
    void OnDownloadDone(const std::string& text, int kind);
    void DownloadFinished(int kind);
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();

    // A multi-page chapter ends after this many failed or empty pages in a row, or this page.
    static constexpr int kMaxBarrenPages = 5;
    static constexpr int kMaxChapterPages = 300;

private:
    void ClearQueues();
    void FinishUpdate(const char* utf8Activity, const char* utf8State);
    // Runs a piece of the chain; an error nobody expected ends the update cleanly instead of
    // leaving it standing with nothing in flight.
    void Guarded(const std::function<void()>& step);
    void LoadRuleAndGo(const TMType& book);
    // "空白章节" and "缺图章节": the chapters `rows` selects (addressb, namec, address) queued.
    void RefetchStoredRows(const TMType& book, const SqlStatement& rows, const char* utf8NoneFound);
    bool LoadRule(const std::string& address, const std::string& bookName);
    bool TemplatesReady(bool needArticle);
    // Records an error of the running update and shows it in the first panel.
    void NoteError(const std::string& book, const std::string& chapter, const std::string& reason);
    // Lets the window process its events now and then during a long step; false when the step
    // must give up (the book was deleted or the window closed meanwhile).
    bool LetWindowBreathe(const std::string& bookKey);
    bool Abandoned(const std::string& bookKey) const;
    void ShowStatus(int panel, const std::string& text);
    void ShowPercent(int percent);

    // Steps, each raising on an error that skips its item.
    void AnalyseToc(const TocEntry& entry);
    void ExtractChapter(const ChapterEntry& entry);
    void ProcessMultiPage();
    // Writes the gathered pages as the chapter and goes on; an error skips the chapter.
    void FinishMultiPage();
    // Drops the chapter at the head of the queue after an error (or when its book is gone) and
    // goes on with the next.
    void SkipChapter();
    void WriteChapterPage(const std::string& bookKey, const std::string& number,
                          const std::string& content, const std::string& pageTitle);

    // Thrown inside a step that gives up because its book was deleted or the window closed.
    struct StepAbandoned {};

    EngineHost& host_;
    DbConnection& database_;
    DbQuery query_;
    std::unique_ptr<TDxHtmlParser> html_;
    TRegExp FRegExp;
    std::unique_ptr<DownloadShare> share_;
    std::unique_ptr<downloader> worker_;
    std::uint64_t workerSerial_ = 0;
    UpdateErrors errors_;
    std::string abandonedBook_;
    bool shutDown_ = false;
    int shownPercent_ = -1;
    std::chrono::steady_clock::time_point lastBreath_;
};

// Today as "yyyy/mm/dd", the form of a chapter's stored day.
std::string TodayText();
