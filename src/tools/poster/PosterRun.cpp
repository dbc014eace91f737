#include "tools/poster/PosterRun.h"

#include <exception>

#include "tools/poster/ForumDiscuz.h"
#include "tools/common/ReplaceRule.h"
#include "tools/common/StoredChapters.h"
#include "toolkit/html/DxHtmlParser.h"
#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"

namespace {

// Some forums answer a new topic with a redirect to it.
constexpr const char* kTopicRedirect = "HTTP/1.1 302 Moved Temporarily";

TRegExp PosterRegExp()
{
    TRegExp regExp;
    regExp.SetIgnoreCase(true);
    regExp.SetGlobal(true);
    return regExp;
}

void PostChapter(ForumHttpClient& client, TDxHtmlParser& html, const std::string& postAddress,
                 const std::string& title, const std::string& message, const PosterLog& log)
{
    const std::string done = Utf8ToGb("发帖完成[") + title + "]";
    try {
        DiscuzPostTopic(client, html, postAddress, title, message);
        log(done);
    } catch (const std::exception& e) {
        log(e.what() == std::string(kTopicRedirect) ? done : std::string(e.what()));
    }
}

} // namespace

std::string PosterMessage(TRegExp& regExp, const std::string& contentText,
                          const PosterRunSettings& settings)
{
    std::string text = contentText;
    if (!RuleLines(settings.patterns).empty())
        text = ApplyReplaceRules(regExp, text, settings.patterns, settings.replacements);
    return settings.removeBlankLines ? RemoveBlankLines(text) : text;
}

void CheckReplacePatterns(const std::string& patterns)
{
    TRegExp regExp = PosterRegExp();
    ApplyReplaceRules(regExp, std::string(), patterns, std::string());
}

void RunPoster(ForumHttpClient& client, const PosterRunSettings& settings,
               const std::atomic<bool>& stopped, const PosterLog& log)
{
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
        log(Utf8ToGb("正在处理 ") + chapter.title);
        PostChapter(client, html, settings.postAddress, chapter.title, message, log);
    }
}
