// The chapter step: a fetched chapter page becomes the stored chapter. PageWork cuts its body,
// names its pictures and marks the text up; here the page is written from the template and the
// row updated. A page that names its own further pages goes to the multi-page step instead.
#include <filesystem>
#include <stdexcept>

#include "db/DbConnection.h"
#include "db/LibraryFiles.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/EngineHost.h"
#include "engine/PageWork.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/TextCodec.h"

namespace {

// Builds the log entry for a chapter step that failed. The chapter's address fills both its own
// field and the general address field.
UpdateLogEntry ChapterFailure(const ChapterEntry& entry, const std::string& reason)
{
    return {.book = entry.bookName,
            .bookKey = entry.bookKey,
            .chapter = entry.title,
            .chapterAddress = entry.address,
            .address = entry.address,
            .kind = CollectionEngine::ChapterDownload,
            .reason = reason};
}

}  // namespace

void CollectionEngine::Timer2Timer()
{
    Timer2.stop();
    Guarded([this] {
        // Every way out of this step ends in SkipChapter or in what ExtractChapter calls next.
        if (chapterQueue_.empty()) {
            SkipChapter();
            return;
        }
        const ChapterEntry entry = chapterQueue_.front();
        if (Abandoned(entry.bookKey)) {
            SkipChapter();
            return;
        }
        // StepAbandoned, raised when the book is abandoned during analysis, ends the chapter
        // without a log entry. Any other exception is logged with its message against this
        // chapter.
        try {
            ExtractChapter(entry);
        } catch (const StepAbandoned&) {
            SkipChapter();
        } catch (const std::exception& e) {
            NoteError(ChapterFailure(entry, e.what()));
            SkipChapter();
        }
    });
}

void CollectionEngine::WriteChapterPage(const std::string& bookKey, const std::string& number,
                                        const std::string& pageText)
{
    std::error_code ignored;
    // A failure to create the folder is ignored here. It surfaces as a failed write, which throws
    // and is logged by Timer2Timer.
    std::filesystem::create_directories(BookFolder(bookKey), ignored);
    std::string error;
    if (!WriteFileAtomically(ChapterPagePath(bookKey, number), pageText, &error))
        throw std::runtime_error(error);
}

bool CollectionEngine::StoreChapterState(const SqlStatement& statement, const std::string& bookName,
                                         const std::string& chapterTitle)
{
    if (ExecSql(query_, statement))
        return true;
    // The database engine's message is added so the log shows why the row was not updated; the
    // caller carries on either way.
    NoteError(bookName, chapterTitle, Utf8ToGb("无法保存章节状态: ") + database_.EngineMessage());
    return false;
}

void CollectionEngine::ExtractChapter(const ChapterEntry& entry)
{
    ShowStatus(0, Utf8ToGb("正在分析章节 ") + entry.title);
    // The callback lets the window process events at most every 25 ms. It returns false once the
    // book is abandoned or the engine has shut down, which gives the Abandoned outcome.
    ChapterWork work = WorkChapterPage(downloadResult_, currentRule_, entry, *html_, FRegExp,
                                       [&] { return LetWindowBreathe(entry.bookKey); });
    switch (work.outcome) {
    // Nothing is written here; the multi-page step takes the chapter over.
    case ChapterOutcome::FurtherPages: ChapterContinues(StartFurtherPages(entry)); return;
    case ChapterOutcome::NoBody:
        // The row keeps its state; "空白章节" fetches it again later.
        NoteError(ChapterFailure(entry, work.failure));
        SkipChapter();
        return;
    case ChapterOutcome::Abandoned: throw StepAbandoned{};
    case ChapterOutcome::Body: break;
    }
    WriteChapterPage(entry.bookKey, entry.number,
                     ChapterPageText(ArticleTemplate, work.content, entry.title, entry.titleSpacesAsNbsp));
    const std::string today = TodayText();
    // With pictures, the row goes to type 2 and its day stays unset. Without pictures, it becomes
    // type 1 stamped with today.
    if (StoreChapterState(work.pictures.empty()
                              ? Sql::MarkChapterStored(entry.bookKey, entry.address, today)
                              : Sql::MarkChapterPicturesPending(entry.bookKey, entry.address),
                          entry.bookName, entry.title))
        ShowStatus(0, entry.title + Utf8ToGb("更新完成"));
    // The host is told only in the no-picture case, where the row has reached its final state.
    if (work.pictures.empty())
        host_.ChapterStateChanged(entry.bookKey, entry.address);
    // The picture list, which may be empty, is moved on; work is not read after this.
    ChapterStored(std::move(work.pictures));
}
