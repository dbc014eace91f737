#pragma once
// One posting run: each chapter's stored text, cleaned by the replacement rules, posted as a new
// topic whose subject is the chapter title. Runs on the poster's worker thread; everything it
// reports goes through `log`, called on that thread.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "tools/poster/ForumForm.h"

class ForumHttpClient;

struct PosterChapter {
    std::string address;  // local number: the page is Book/<book key>/<address>.htm
    std::string title;
};

struct PosterRunSettings {
    std::string bookKey;
    std::vector<PosterChapter> chapters;  // in posting order
    std::string postAddress;
    std::string patterns;      // the pattern box, lines joined by CR LF
    std::string replacements;  // the replacement box
    bool removeBlankLines = true;
    // Seconds between two topics, for forums that want posts spaced out (0: none).
    int postIntervalSeconds = 0;
    // The charset the forum's login page declared: every value goes out in it.
    ForumCharset charset = ForumCharset::Gbk;
};

// How the topics of a run fared. A topic that awaits a moderator counts as posted.
struct PosterRunCounts {
    int posted = 0;
    int notPosted = 0;
};

using PosterLog = std::function<void(const std::string& line)>;

// The text a chapter is posted with: the page's "content" text after the rules, without blank
// lines when asked. Raises TRegExpError for a pattern the engine rejects.
class TRegExp;
std::string PosterMessage(TRegExp& regExp, const std::string& contentText, const PosterRunSettings& settings);

// Raises TRegExpError, with the engine's message, when a pattern line is not a valid pattern, so
// that a run can be refused before anything is sent.
void CheckReplacePatterns(const std::string& patterns);

// Logs "正在处理 " + title before each topic and after it what the forum made of it:
// "发帖完成[" + subject + "]" for a topic posted (a line more when it awaits a moderator), the
// forum's own message for a topic refused, the status line of an answer that is neither, or the
// error text of a request that failed; and goes on with the next chapter. A subject the forum
// would refuse as too long is shortened first, with a line saying so. Refused for flood control,
// a topic is posted once more after the interval the forum names. Chapters never fetched are
// passed over silently, a page without its "content" element with a line saying so. `stopped`
// is looked at before each chapter and ends any wait at once.
PosterRunCounts RunPoster(ForumHttpClient& client, const PosterRunSettings& settings,
                          const std::atomic<bool>& stopped, const PosterLog& log);
