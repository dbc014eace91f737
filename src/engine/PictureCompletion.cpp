// The end of a picture download: a failure is noted, the next picture follows, and after the
// chapter's last picture its final state is recorded (stored, or missing pictures when one
// failed).
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"

void CollectionEngine::Timer3Timer()
{
    Timer3.stop();
    Guarded([this] {
        // "notfound" counts as fetched: the site has no such picture, and never will.
        if (downloadResult_ == kDownloadFailed)
            pictureFailed_ = 1;
        if (!pictureQueue_.empty() &&
            (downloadResult_ == kDownloadFailed || downloadResult_ == kDownloadNotFound))
            NotePictureFailure(pictureQueue_.front(), downloadResult_ == kDownloadNotFound);
        // The chapter's last picture is in: its row gets its final state.
        if (pictureQueue_.size() == 1 && !Abandoned(pictureQueue_.front().bookKey)) {
            const PictureEntry& finished = pictureQueue_.front();
            const ChapterState state =
                pictureFailed_ != 0 ? ChapterState::MissingPictures : ChapterState::Stored;
            StoreChapterState(Sql::FinishChapterPictures(finished.bookKey, finished.chapterAddress,
                                                         static_cast<int>(state), TodayText()),
                              finished.bookName, finished.chapterTitle);
            host_.ChapterStateChanged(finished.bookKey, finished.chapterAddress);
        }
        PictureStepEnded();
    });
}
