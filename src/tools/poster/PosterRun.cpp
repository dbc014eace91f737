/*
 * Turns stored chapter pages into forum topics, one after another, on the calling thread.
 * RunPoster loads each chapter's content element, cleans its text through PosterMessage, spaces
 * topics by the configured interval and hands each one to PostChapter. PostChapter posts through
 * DiscuzPostTopic and retries once after a flood-control wait. One TDxHtmlParser and one TRegExp
 * serve the whole run, and the atomic `stopped` is checked before each chapter and, through Wait,
 * at least every 20 ms during any wait.
 */
#include "tools/poster/PosterRun.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/common/ReplaceRule.h"
#include "tools/common/StoredChapters.h"
#include "tools/poster/ForumDiscuz.h"
#include "tools/poster/ForumHttpClient.h"

namespace {

// Case-insensitive and global, so a rule replaces every match in a chapter, not only the first.
TRegExp PosterRegExp()
{
    TRegExp regExp;
    regExp.SetIgnoreCase(true);
    regExp.SetGlobal(true);
    return regExp;
}

// False when `stopped` ended the wait first.
bool Wait(int seconds, const std::atomic<bool>& stopped)
{
    // Sleeps in slices of at most 20 ms so that a stop is seen within that time; for zero or
    // negative seconds it returns true at once, unless already stopped.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!stopped) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
    return false;
}

// True when the forum took the topic.
bool PostChapter(ForumHttpClient& client, TDxHtmlParser& html, const PosterRunSettings& settings,
                 const std::string& subject, const std::string& message, const std::atomic<bool>& stopped,
                 const PosterLog& log)
{
    // At most two attempts: `again` is false on the first pass and true afterwards, so a second
    // refusal always ends the loop.
    for (bool again = false;; again = true) {
        DiscuzTopicAnswer answer;
        try {
            answer = DiscuzPostTopic(client, html, settings.postAddress, subject, message, settings.charset);
        } catch (const ForumRefusal& e) {
            answer.verdict = TopicVerdict::Refused;
            answer.message = e.what();
        } catch (const std::exception& e) {
            log(e.what());
            return false;
        }
        switch (answer.verdict) {
        case TopicVerdict::Posted: log(Utf8ToGb("发帖完成[") + subject + "]"); return true;
        case TopicVerdict::AwaitsReview:
            log(Utf8ToGb("发帖完成[") + subject + "]");
            log(Utf8ToGb("等待审核[") + subject + Utf8ToGb("]: ") + answer.message);
            return true;
        case TopicVerdict::NotPosted: log(answer.statusLine); return false;
        case TopicVerdict::Refused: break;
        }
        // A negative value leads straight to the refusal line; a value of 30, for example, logs
        // the message, waits 30 s and posts the same topic again.
        const int seconds = FloodControlSeconds(answer.message);
        if (seconds < 0 || again) {
            log(Utf8ToGb("发帖被拒绝[") + subject + Utf8ToGb("]: ") + answer.message);
            return false;
        }
        log(answer.message + Utf8ToGb(" 等待 ") + std::to_string(seconds) + Utf8ToGb(" 秒后重发[") + subject +
            "]");
        if (!Wait(seconds, stopped))
            return false;
    }
}

}  // namespace

std::string PosterMessage(TRegExp& regExp, const std::string& contentText, const PosterRunSettings& settings)
{
    std::string text = contentText;
    // The rules run only when RuleLines finds at least one line in the pattern box; otherwise the
    // text passes through unchanged.
    if (!RuleLines(settings.patterns).empty())
        text = ApplyReplaceRules(regExp, text, settings.patterns, settings.replacements);
    return settings.removeBlankLines ? RemoveBlankLines(text) : text;
}

void CheckReplacePatterns(const std::string& patterns)
{
    TRegExp regExp = PosterRegExp();
    // Running the rules over an empty text still makes the engine take each pattern, so a bad one
    // raises here, before a run sends anything.
    ApplyReplaceRules(regExp, std::string(), patterns, std::string());
}

PosterRunCounts RunPoster(ForumHttpClient& client, const PosterRunSettings& settings,
                          const std::atomic<bool>& stopped, const PosterLog& log)
{
    PosterRunCounts counts;
    bool sentBefore = false;
    // Its own document and pattern object: the window and the engine keep theirs.
    TDxHtmlParser html;
    TRegExp regExp = PosterRegExp();
    for (const PosterChapter& chapter : settings.chapters) {
        if (stopped)
            break;
        std::string message;
        try {
            TDxHtmlElement* content = nullptr;
            const ChapterContent found = LoadChapterContent(html, settings.bookKey, chapter.address, content);
            if (found == ChapterContent::MissingPage)
                continue;
            if (found == ChapterContent::NoContentElement) {
                log(Utf8ToGb("跳过[") + chapter.title + Utf8ToGb("]: 章节页中没有正文(content)"));
                continue;
            }
            message = PosterMessage(regExp, content->innerText(), settings);
        } catch (const std::exception& e) {
            log(e.what());
            continue;
        }
        // The interval lies only between topics: not before the first one, and skipped chapters do
        // not count, since sentBefore is set only past this point.
        if (sentBefore && settings.postIntervalSeconds > 0 && !Wait(settings.postIntervalSeconds, stopped))
            break;
        sentBefore = true;
        log(Utf8ToGb("正在处理 ") + chapter.title);
        const std::string subject = FitForumSubject(chapter.title, settings.charset);
        if (subject != chapter.title)
            log(Utf8ToGb("标题超过论坛的 ") + std::to_string(kForumSubjectBytes) +
                Utf8ToGb(" 字节上限, 已截短为[") + subject + "]");
        if (PostChapter(client, html, settings, subject, message, stopped, log))
            ++counts.posted;
        else
            ++counts.notPosted;
    }
    return counts;
}
