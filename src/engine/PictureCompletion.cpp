// The end of a picture download: a failure is noted, the next picture follows, and after the
// chapter's last picture its final state is recorded (1, or 2 when a picture failed).
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"

void CollectionEngine::Timer3Timer()
{
    Timer3.stop();
    Guarded([this] {
        // "notfound" counts as fetched: the site has no such picture, and never will.
        if (DownloadResult == kDownloadFailed)
            PictureFailed = 1;
        if (PictureQueue.empty()) {
            NextChapterDownload();
            return;
        }
        const PictureEntry finished = PictureQueue.front();
        PictureQueue.pop_front();
        if (!PictureQueue.empty() || Abandoned(finished.bookKey)) {
            NextPictureDownload();
            return;
        }
        ExecSql(query_, Sql::FinishChapterPictures(finished.bookKey, finished.chapterAddress,
                                                   PictureFailed != 0 ? 2 : 1, TodayText()));
        host_.ChapterStateChanged(finished.bookKey, finished.chapterAddress);
        NextChapterDownload();
    });
}
