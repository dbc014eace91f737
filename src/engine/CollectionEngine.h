#pragma once
// The collection engine: three queues of work and a strict chain of downloads. An update
// fetches a book's table of contents, lists its new chapters, fetches each chapter with its
// pictures (and the further pages of a chapter split over several), and then goes on with the
// next book. Exactly one download is in flight at a time; every step runs on the thread that
// owns the engine (the window's), started by a one-shot timer once the download it needs is in.
//
// The work on a fetched page is PageWork's; a step stores what the work gives (rows, files) and
// hands on to the chain (EngineChain.cpp), the one place that decides what is fetched next.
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
#include "engine/Downloader.h"
#include "engine/EngineRecords.h"
#include "engine/UpdateErrors.h"
#include "toolkit/RegExp.h"

class DbConnection;
struct DownloadShare;
class EngineHost;
class TDxHtmlParser;
class downloader;
enum class DownloadMode;

class CollectionEngine : public QObject {
    Q_OBJECT
public:
    // What the engine is doing.
    enum UpdateStates : int { Idle = 0, Running = 1, Stopping = 2 };
    // What a download fetches, and so which step handles it.
    enum DownloadKinds : int { TocDownload = 1, ChapterDownload = 2, PictureDownload = 3, PageDownload = 4 };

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
    // "停止更新": a wait for a busy site ends at once; the download in flight finishes when it
    // is quick (else it is aborted after 2 s), then the step after it, then the update stops.
    void StopUpdate();
    // "重新下载" > "章节内容" (and the reading toolbar's "重新下载本章内容"), "空白章节",
    // "缺图章节": fetch chapters of `book` again. Nothing happens while an update runs.
    void RefetchChapters(const TMType& book, const std::vector<ChapterRow>& selected);
    void RefetchBlankChapters(const TMType& book);
    void RefetchChaptersMissingPictures(const TMType& book);
    // "重新生成目录": List.htm of the book anew from the database, then shown.
    void RebuildTocPage(const std::string& bookKey);
    // The book is about to be deleted: if the update works on it, the update stops, the
    // transfer in flight is aborted and waited for, and nothing more is written for the book.
    void ForgetBook(const std::string& bookKey);
    // The window closes: the download in flight is aborted and waited for, nothing more runs
    // and nothing more reaches the window.
    void Shutdown();

    // --- state, for the window and for looking on ---
    // One of UpdateStates. Writable only so that a window can be tried in each state without
    // running an update.
    int& UpdateState = updateState_;
    const int& TocOnly = tocOnly_;  // 1: list new chapters, fetch no content
    const TMGzin& CurrentRule = currentRule_;
    const std::string& UpdatingNode = updatingNode_;  // key of the book shown busy; "" none
    const std::string& DownloadResult = downloadResult_;
    const TMFypage& Fypage = fypage_;
    const int& PictureFailed = pictureFailed_;
    const std::deque<TocEntry>& TocQueue = tocQueue_;
    const std::deque<ChapterEntry>& ChapterQueue = chapterQueue_;
    const std::deque<PictureEntry>& PictureQueue = pictureQueue_;

    // A multi-page chapter ends after this many failed or empty pages in a row, or this page.
    static constexpr int kMaxBarrenPages = 5;
    static constexpr int kMaxChapterPages = 300;
    // How long a download in flight may still run once the user stops the update.
    static constexpr std::chrono::milliseconds kStopGrace{2000};

private:
    // --- the chain (EngineChain.cpp) ---
    void StartDownload(const std::string& url, const std::string& savePath, DownloadMode mode, int kind);
    void NextTocDownload();
    void NextChapterDownload();
    void NextPictureDownload();
    void NextPageDownload();
    void OnDownloadProgress(std::int64_t count, std::int64_t total);
    void OnDownloadDone(const std::string& text, int kind);
    void DownloadFinished(int kind);
    // What a step hands on: the chain takes the item off its queue and goes on.
    void TocStepEnded(bool listed, std::vector<ChapterEntry> found);
    void ChapterStored(std::vector<PictureEntry> pictures);
    void ChapterContinues(TMFypage chapter);
    // The chapter at the head of the queue is dropped after an error (or when its book is gone);
    // its pictures go with it.
    void SkipChapter();
    void PageStepEnded(bool pageMissing);
    void MultiPageStored();
    void PictureStepEnded();

    // --- the steps, each started by its timer ---
    void Timer1Timer();  // contents analysis
    void Timer2Timer();  // chapter extraction
    void Timer3Timer();  // picture completion
    void Timer4Timer();  // pages of a multi-page chapter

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
    void NoteError(UpdateLogEntry entry);
    // A failed download of the head of its queue, with what it was fetching.
    void NoteDownloadFailure(int kind);
    // A picture that failed, or that the site does not have (`missing`).
    void NotePictureFailure(const PictureEntry& picture, bool missing);
    // Lets the window process its events now and then during a long step; false when the step
    // must give up (the book was deleted or the window closed meanwhile).
    bool LetWindowBreathe(const std::string& bookKey);
    bool Abandoned(const std::string& bookKey) const;
    void ShowStatus(int panel, const std::string& text);
    // A wait before a request ("站点繁忙，…后重试") stands in the status bar until the answer
    // starts to arrive; then the step's own text comes back.
    void ShowWait(const std::string& text);
    void EndWait();
    void ShowPercent(int percent);
    // Hidden temporary files of downloads that were cut short, left in the book's folder.
    void RemoveStaleTemporaryFiles(const std::string& bookKey);

    // Steps, each raising on an error that skips its item.
    // `queued` gets the chapters to fetch.
    void AnalyseToc(const TocEntry& entry, std::vector<ChapterEntry>& queued);
    void ExtractChapter(const ChapterEntry& entry);
    void ProcessMultiPage();
    // Writes the gathered pages as the chapter and goes on; an error skips the chapter.
    void FinishMultiPage();
    void WriteChapterPage(const std::string& bookKey, const std::string& number, const std::string& pageText);
    // A chapter's row to its new state; a failure is listed with the update's errors.
    bool StoreChapterState(const SqlStatement& statement, const std::string& bookName,
                           const std::string& chapterTitle);

    // Thrown inside a step that gives up because its book was deleted or the window closed.
    struct StepAbandoned {};

    int updateState_ = Idle;
    int tocOnly_ = 0;
    TMGzin currentRule_;
    std::string updatingNode_;
    std::string downloadResult_;
    TMFypage fypage_;
    int pictureFailed_ = 0;
    std::deque<TocEntry> tocQueue_;
    std::deque<ChapterEntry> chapterQueue_;
    std::deque<PictureEntry> pictureQueue_;
    QTimer Timer1;
    QTimer Timer2;
    QTimer Timer3;
    QTimer Timer4;

    EngineHost& host_;
    DbConnection& database_;
    DbQuery query_;
    std::unique_ptr<TDxHtmlParser> html_;
    TRegExp FRegExp;
    std::unique_ptr<DownloadShare> share_;
    std::unique_ptr<downloader> worker_;
    // The current rule's site options and the user's proxy, read with the rule.
    DownloadSite site_;
    // Why the last download failed (8-bit text) and the transport's word for it.
    std::string downloadReason_;
    HttpFailure downloadFailure_ = HttpFailure::None;
    std::uint64_t workerSerial_ = 0;
    UpdateErrors errors_;
    std::string abandonedBook_;
    bool shutDown_ = false;
    int shownPercent_ = -1;
    // The last text of panel 0 the chain showed, and whether a wait notice covers it.
    std::string stepStatus_;
    bool waitShown_ = false;
    std::chrono::steady_clock::time_point lastBreath_;
};

// Today as "yyyy/mm/dd", the form of a chapter's stored day.
std::string TodayText();
