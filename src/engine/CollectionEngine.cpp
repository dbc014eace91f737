// The engine's commands and its life: starting an update, stopping it, forgetting a deleted
// book, shutting down with the window.
#include "engine/CollectionEngine.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "db/LibraryFiles.h"
#include "db/Statements.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"
#include "engine/PageRange.h"
#include "net/ProxySettings.h"
#include "net/SiteOptions.h"
#include "toolkit/AppDir.h"
#include "toolkit/IniFile.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"

std::string TodayText()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
}

CollectionEngine::CollectionEngine(EngineHost& host, DbConnection& database, QObject* parent)
    : QObject(parent)
    , host_(host)
    , database_(database)
    , query_(database)
    , html_(std::make_unique<TDxHtmlParser>())
    , share_(std::make_unique<DownloadShare>())
{
    // The steps run at the next turn of the event loop: the download that armed them has been
    // handled completely by then, and the window gets its turn between two steps.
    for (QTimer* timer : {&Timer1, &Timer2, &Timer3, &Timer4}) {
        timer->setSingleShot(true);
        timer->setInterval(0);
    }
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    connect(&Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
    connect(&Timer4, &QTimer::timeout, this, [this] { Timer4Timer(); });
}

CollectionEngine::~CollectionEngine()
{
    // The worker's thread must end before the connection cache it uses goes.
    worker_.reset();
}

void CollectionEngine::ShowStatus(int panel, const std::string& text)
{
    // The window may be gone.
    if (shutDown_)
        return;
    if (panel == 0) {
        stepStatus_ = text;
        waitShown_ = false;
    }
    host_.ShowStatus(panel, text);
}

void CollectionEngine::ShowWait(const std::string& text)
{
    if (shutDown_)
        return;
    waitShown_ = true;
    host_.ShowStatus(0, text);
}

void CollectionEngine::EndWait()
{
    if (waitShown_)
        ShowStatus(0, stepStatus_);
}

void CollectionEngine::ShowPercent(int percent)
{
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    ShowStatus(1, std::to_string(percent) + "%");
}

void CollectionEngine::ClearQueues()
{
    tocQueue_.clear();
    chapterQueue_.clear();
    pictureQueue_.clear();
}

bool CollectionEngine::TemplatesReady(bool needArticle)
{
    const bool listReady = BookListTemplate.find("[[Content]]") != std::string::npos;
    const bool articleReady = !needArticle || ArticleTemplate.find("[[Content]]") != std::string::npos;
    if (listReady && articleReady)
        return true;
    // Without its template a page would be written without the chapters it is meant to hold.
    const char* file = articleReady ? "Model/booklist.htm" : "Model/article.htm";
    host_.ReportError(Utf8ToGb("页面模板 \"") + file +
                      Utf8ToGb("\" 缺失或不含 [[Content]]，无法保存章节，没有开始更新。"));
    return false;
}

void CollectionEngine::QueueBooks(const std::vector<TMType>& books, bool tocOnly)
{
    if (shutDown_ || updateState_ != Idle)
        return;
    ClearQueues();
    tocOnly_ = tocOnly ? 1 : 0;
    std::deque<TocEntry> entries;
    for (const TMType& book : books)
        for (std::string& address : TocAddresses(book))  // a bad page range raises: nothing starts
            entries.push_back({.address = std::move(address),
                               .bookName = book.name,
                               .bookKey = book.id,
                               .ddimg = book.ddimg});
    if (!entries.empty() && !TemplatesReady(!tocOnly))
        return;
    errors_.Clear();
    abandonedBook_.clear();
    tocQueue_ = std::move(entries);
    NextTocDownload();
}

void CollectionEngine::StopUpdate()
{
    if (updateState_ != Running)
        return;
    host_.EnableStopCommand(false);
    updateState_ = Stopping;
    ShowStatus(0, Utf8ToGb("正在停止更新..."));
    // A user who stops must not wait on a busy or slow site.
    if (worker_)
        worker_->StopSoon(kStopGrace);
}

void CollectionEngine::ForgetBook(const std::string& bookKey)
{
    if (updateState_ == Idle || bookKey.empty())
        return;
    bool working = updatingNode_ == bookKey || (!tocQueue_.empty() && tocQueue_.front().bookKey == bookKey);
    for (const ChapterEntry& entry : chapterQueue_)
        working = working || entry.bookKey == bookKey;
    for (const PictureEntry& entry : pictureQueue_)
        working = working || entry.bookKey == bookKey;
    if (!working) {
        // Only queued: its contents are simply never fetched.
        std::erase_if(tocQueue_, [&](const TocEntry& entry) { return entry.bookKey == bookKey; });
        return;
    }
    abandonedBook_ = bookKey;
    if (updatingNode_ == bookKey)
        updatingNode_.clear();  // its node is about to go
    StopUpdate();
    if (worker_) {
        // A picture past its abort check would still be renamed into the book's folder, which
        // the caller removes next: the thread must be over first. Its outcome still arrives.
        worker_->Abort();
        worker_->Wait();
    }
}

void CollectionEngine::Shutdown()
{
    shutDown_ = true;
    for (QTimer* timer : {&Timer1, &Timer2, &Timer3, &Timer4})
        timer->stop();
    if (worker_) {
        worker_->Abort();
        worker_.reset();
    }
    ++workerSerial_;
    ClearQueues();
    updateState_ = Idle;
    query_.Close();
}

bool CollectionEngine::Abandoned(const std::string& bookKey) const
{
    return shutDown_ || (!abandonedBook_.empty() && abandonedBook_ == bookKey);
}

bool CollectionEngine::LetWindowBreathe(const std::string& bookKey)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastBreath_ >= std::chrono::milliseconds(25)) {
        lastBreath_ = now;
        QCoreApplication::processEvents();
    }
    return !Abandoned(bookKey);
}

void CollectionEngine::NoteError(const std::string& book, const std::string& chapter,
                                 const std::string& reason)
{
    NoteError(UpdateLogEntry{.book = book, .chapter = chapter, .reason = reason});
}

void CollectionEngine::NoteError(UpdateLogEntry entry)
{
    const std::string& what = entry.chapter.empty() ? entry.book : entry.chapter;
    ShowStatus(0, what + (what.empty() ? "" : " ") + Utf8ToGb("出错: ") + entry.reason);
    errors_.Add(std::move(entry));
}

void CollectionEngine::NoteDownloadFailure(int kind)
{
    // What the site or the network did, after the address: "(503 Service Unavailable)".
    const std::string why = downloadReason_.empty() ? std::string() : " (" + downloadReason_ + ")";
    UpdateLogEntry entry{.kind = kind};
    switch (kind) {
    case TocDownload:
        if (tocQueue_.empty())
            return;
        entry.book = tocQueue_.front().bookName;
        entry.bookKey = tocQueue_.front().bookKey;
        entry.address = tocQueue_.front().address;
        entry.reason = Utf8ToGb("目录页下载失败: ") + entry.address + why;
        break;
    case ChapterDownload:
        if (chapterQueue_.empty())
            return;
        entry.book = chapterQueue_.front().bookName;
        entry.bookKey = chapterQueue_.front().bookKey;
        entry.chapter = chapterQueue_.front().title;
        entry.chapterAddress = chapterQueue_.front().address;
        entry.address = entry.chapterAddress;
        entry.reason = Utf8ToGb("章节下载失败: ") + entry.address + why;
        break;
    default: return;
    }
    if (!Abandoned(entry.bookKey))
        errors_.Add(std::move(entry));
}

void CollectionEngine::NotePictureFailure(const PictureEntry& picture, bool missing)
{
    if (Abandoned(picture.bookKey))
        return;
    std::string reason = Utf8ToGb(missing ? "图片不存在 (404): " : "图片下载失败: ") + picture.address;
    if (!missing && !downloadReason_.empty())
        reason += " (" + downloadReason_ + ")";
    errors_.Add(UpdateLogEntry{.book = picture.bookName,
                               .bookKey = picture.bookKey,
                               .chapter = picture.chapterTitle,
                               .chapterAddress = picture.chapterAddress,
                               .address = picture.address,
                               .kind = PictureDownload,
                               .reason = std::move(reason)});
}

bool CollectionEngine::LoadRule(const std::string& address, const std::string& bookName)
{
    const std::string host = UrlHost(address);
    if (OpenSql(query_, Sql::SelectRuleByHost(host)) && query_.RecordCount() > 0) {
        query_.First();
        // Requests go to the site as the user set it up: its options, through the proxy.
        site_.options = SiteOptionsFile::InAppDir().Read(host);
        site_.proxy = LoadProxySettings(TIniFile(AppDir() + "sysset.ini"));
        currentRule_ = TMGzin{.cid = query_.AsInteger(0),
                              .mlstart = query_.AsString(1),
                              .mlend = query_.AsString(2),
                              .nrstart = query_.AsString(3),
                              .nrend = query_.AsString(4),
                              .delword = query_.AsString(5),
                              .dellink = query_.AsString(6),
                              .yuming = query_.AsString(7)};
        return true;
    }
    const std::string reason = Utf8ToGb("没有找到 ") + host + Utf8ToGb(" 的采集规则");
    errors_.Add(bookName, "", reason);
    ShowStatus(0, reason);
    return false;
}

void CollectionEngine::FinishUpdate(const char* utf8Activity, const char* utf8State)
{
    // After the window closed nothing is shown, not even the errors met.
    if (shutDown_)
        return;
    if (!updatingNode_.empty())
        host_.MarkBusyBook("");
    updatingNode_.clear();
    updateState_ = Idle;
    ClearQueues();
    abandonedBook_.clear();
    host_.ShowEngineRunning(false);
    ShowStatus(0, Utf8ToGb(utf8Activity));
    ShowStatus(1, Utf8ToGb(utf8State));
    shownPercent_ = -1;
    UpdateSummary summary = errors_.Summary();
    summary.stopped = std::string_view(utf8State) != "DONE";
    errors_.Clear();
    host_.UpdateFinished(summary);
}

void CollectionEngine::RemoveStaleTemporaryFiles(const std::string& bookKey)
{
    // Named as toolkit/PendingFile names them: "." + the target's name + "." + six letters or
    // digits. No download of the book runs now, so none of them is still being written.
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(BookFolder(bookKey), error)) {
        const std::string name = item.path().filename().string();
        const size_t dot = name.rfind('.');
        if (name.size() < 9 || name[0] != '.' || dot != name.size() - 7 || dot < 2)
            continue;
        const std::string_view suffix = std::string_view(name).substr(dot + 1);
        const auto letterOrDigit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        if (!std::all_of(suffix.begin(), suffix.end(), letterOrDigit))
            continue;
        std::error_code ignored;
        if (item.is_regular_file(ignored))
            std::filesystem::remove(item.path(), ignored);
    }
}
