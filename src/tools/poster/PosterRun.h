#pragma once
// One posting run: each chapter's stored text, cleaned by the replacement rules, posted as a new
// topic whose subject is the chapter title. Runs on the poster's worker thread; everything it
// reports goes through `log`, called on that thread.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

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
};

using PosterLog = std::function<void(const std::string& line)>;

// The text a chapter is posted with: the page's "content" text after the rules, without blank
// lines when asked. Raises TRegExpError for a pattern the engine rejects.
class TRegExp;
std::string PosterMessage(TRegExp& regExp, const std::string& contentText,
                          const PosterRunSettings& settings);

// Raises TRegExpError, with the engine's message, when a pattern line is not a valid pattern, so
// that a run can be refused before anything is sent.
void CheckReplacePatterns(const std::string& patterns);

// Logs "正在处理 " + title before and "发帖完成[" + title + "]" after each topic (an answer
// "HTTP/1.1 302 Moved Temporarily" counts as done), or the error text of a topic that failed,
// and goes on with the next chapter. Chapters never fetched are passed over silently, a page
// without its "content" element with a line saying so. `stopped` is looked at before each chapter.
void RunPoster(ForumHttpClient& client, const PosterRunSettings& settings,
               const std::atomic<bool>& stopped, const PosterLog& log);
