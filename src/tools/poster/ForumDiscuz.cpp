/*
 * Logs in to a Discuz forum and posts a topic over ForumHttpClient, reading pages with one
 * TDxHtmlParser supplied by the caller. Each step reloads that parser with the page it reads next.
 * Hidden form values come from FindFormValue. ForumPageMessage takes the one-line message that a
 * message page shows. JudgeTopicAnswer turns the answer to a post into a verdict, based on its
 * redirect or on that message. Pages are decoded to 8-bit text before parsing, and values are
 * converted to the forum's charset only when they are posted.
 */
#include "tools/poster/ForumDiscuz.h"

#include <cctype>
#include <sstream>

#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/poster/ForumHttpClient.h"

namespace {

// The "value" of the first element whose name or id is `name`; false when there is none.
// Forum pages may carry the same hidden field in several forms; they all hold the same value.
bool FindFormValue(TDxHtmlParser& html, const std::string& name, std::string& value)
{
    TDxWebElementCollection& elements = html.Elements();
    for (int i = 0; i < elements.Count(); ++i) {
        TDxHtmlElement* element = elements.ItemByIndex(i);
        // An element matches by either its name or its id, and the first matching element in
        // document order wins.
        if (element->getAttribute("name") == name || element->getAttribute("id") == name) {
            value = element->getAttribute("value");
            return true;
        }
    }
    return false;
}

[[noreturn]] void MissingElement(const std::string& name)
{
    // The text is the 8-bit message followed by the field's name, for example "formhash".
    throw std::runtime_error(Utf8ToGb("页面中没有找到元素 ") + name);
}

std::string FormValue(TDxHtmlParser& html, const std::string& name)
{
    std::string value;
    if (!FindFormValue(html, name, value))
        MissingElement(name);
    return value;
}

bool Contains(const std::string& text, const char* utf8)
{
    return text.find(Utf8ToGb(utf8)) != std::string::npos;
}

bool HasClass(const std::string& classes, const char* wanted)
{
    // The class attribute is split at whitespace, so "alert_error wide" matches "alert_error" but
    // "alert_errors" does not.
    std::istringstream tokens(classes);
    std::string token;
    while (tokens >> token)
        if (token == wanted)
            return true;
    return false;
}

// The first line of `text` that holds more than blanks, without its blanks at either end.
std::string FirstLine(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Space, tab and CR count as blanks, so a CR left by CR LF text is dropped too. For
        // example, "\r\n  Done. \r\n" gives "Done.".
        const size_t from = line.find_first_not_of(" \t\r");
        if (from == std::string::npos)
            continue;
        const size_t to = line.find_last_not_of(" \t\r");
        return line.substr(from, to - from + 1);
    }
    return {};
}

bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303;
}

// Whether a redirect's target is a topic page: "viewthread.php", relative or absolute, with
// any query.
bool IsTopicAddress(const std::string& location)
{
    // The query and fragment are cut off first. "forum/viewthread.php?tid=5" passes because the
    // page name follows a "/". "myviewthread.php" fails, and so does "viewthread.php.bak".
    const std::string path = location.substr(0, location.find_first_of("?#"));
    const std::string page = "viewthread.php";
    return path.size() >= page.size() && path.compare(path.size() - page.size(), page.size(), page) == 0 &&
           (path.size() == page.size() || path[path.size() - page.size() - 1] == '/');
}

}  // namespace

std::string ForumPageMessage(TDxHtmlParser& html)
{
    TDxWebElementCollection& elements = html.Elements();
    for (int i = 0; i < elements.Count(); ++i) {
        TDxHtmlElement* element = elements.ItemByIndex(i);
        const std::string classes = element->getAttribute("class");
        // The first pass looks only at the alert elements. One without text does not end the
        // search, and the next alert element is tried.
        if (HasClass(classes, "alert_error") || HasClass(classes, "alert_info") ||
            HasClass(classes, "alert_right") || element->getAttribute("id") == "messagetext") {
            const std::string line = FirstLine(element->innerText());
            if (!line.empty())
                return line;
        }
    }
    // This fallback runs only when no alert element holds text. It takes the first paragraph that
    // has any.
    for (int i = 0; i < elements.Count(); ++i) {
        TDxHtmlElement* element = elements.ItemByIndex(i);
        if (element->tagName() == "P") {
            const std::string line = FirstLine(element->innerText());
            if (!line.empty())
                return line;
        }
    }
    return {};
}

int FloodControlSeconds(const std::string& message)
{
    // "对不起，您两次发表间隔少于 15 秒，请不要灌水！", with the forum's own figure.
    const std::string marker = Utf8ToGb("两次发表间隔");
    // Without the marker, the message is not about flood control.
    const size_t at = message.find(marker);
    if (at == std::string::npos)
        return -1;
    // The first digits after the marker give the figure, for example 15 in the default text.
    for (size_t i = at + marker.size(); i < message.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(message[i]))) {
            int seconds = 0;
            // Digits stop being read once the value reaches 100000, so at most six digits are
            // taken and the int cannot overflow.
            while (i < message.size() && std::isdigit(static_cast<unsigned char>(message[i])) &&
                   seconds < 100000)
                seconds = seconds * 10 + (message[i++] - '0');
            return seconds;
        }
    }
    // The marker is there but no figure follows it.
    return 15;
}

DiscuzTopicAnswer JudgeTopicAnswer(const ForumAnswer& answer, TDxHtmlParser& html)
{
    DiscuzTopicAnswer judged;
    // An empty status line becomes, for example, "HTTP 500".
    judged.statusLine =
        answer.statusLine.empty() ? "HTTP " + std::to_string(answer.status) : answer.statusLine;
    // Whatever the server's reason phrase: "302 Moved Temporarily", "302 Found", "303 See Other".
    if (IsRedirect(answer.status)) {
        // A redirect anywhere else keeps the NotPosted verdict. The body of any redirect is never
        // read.
        if (IsTopicAddress(answer.location))
            judged.verdict = TopicVerdict::Posted;
        return judged;
    }
    // An error status without a redirect keeps NotPosted, with no message.
    if (!answer.Succeeded())
        return judged;
    html.LoadHtml(DecodeForumAnswer(answer.body));
    judged.message = ForumPageMessage(html);
    // A page without a message keeps NotPosted.
    if (judged.message.empty())
        return judged;
    // The default texts: "非常感谢，您的主题已经发布…" and "管理员设置了对新主题进行审核，
    // 您的帖子通过审核后才会显示。" (or "…通过审核后才能显示").
    if (Contains(judged.message, "通过审核后") || Contains(judged.message, "进行审核"))
        judged.verdict = TopicVerdict::AwaitsReview;
    else if (Contains(judged.message, "已经发布"))
        judged.verdict = TopicVerdict::Posted;
    else
        judged.verdict = TopicVerdict::Refused;
    return judged;
}

DiscuzLoginOutcome DiscuzLogin(ForumHttpClient& client, TDxHtmlParser& html, const std::string& loginAddress,
                               const std::string& user, const std::string& password,
                               DiscuzLoginDetails* details)
{
    // Cookies are cleared so that a session from an earlier login cannot carry into this one.
    client.ClearCookies();
    const ForumAnswer page = client.Fetch(loginAddress);
    // SucceededBody throws ForumHttpError when the login page comes back with an error status.
    const std::string pageBody = SucceededBody(page);
    // The login page's charset also serves for the user name and password posted below. Callers
    // get it through details so that they can post topics in it.
    const ForumCharset charset = ForumCharsetOf(page.contentType, pageBody);
    html.LoadHtml(DecodeForumAnswer(pageBody));
    const std::string formhash = FormValue(html, "formhash");
    const std::string cookietime = FormValue(html, "cookietime");
    const std::string answer = DecodeForumAnswer(
        client.Post(loginAddress + "&loginsubmit=true",
                    {
                        {"formhash", formhash},
                        {"cookietime", cookietime},
                        {"loginfield", "username"},
                        {"username", InForumCharset(user, charset)},
                        {"password", InForumCharset(password, charset)},
                        {"questionid", "0"},
                        // The text the forum's own form leaves in the answer box, percent signs and all.
                        {"answer", "%C7%EB%CA%E4%C8%EB%B4%F0%B0%B8"},
                        {"userlogin", "true"},
                    }));
    // The answer page is parsed only when details are asked for. Otherwise the parser keeps the
    // login page.
    if (details) {
        details->charset = charset;
        html.LoadHtml(answer);
        details->message = ForumPageMessage(html);
    }
    // After 4 failed logins in 15 minutes: "密码错误次数过多，请 15 分钟后重新登录" (some
    // editions write "登陆").
    if (Contains(answer, "密码错误次数过多"))
        return DiscuzLoginOutcome::LockedOut;
    // Success is judged only by the absence of the login link in the answer page.
    return answer.find("logging.php?action=login") == std::string::npos ? DiscuzLoginOutcome::Succeeded
                                                                        : DiscuzLoginOutcome::Failed;
}

DiscuzTopicAnswer DiscuzPostTopic(ForumHttpClient& client, TDxHtmlParser& html,
                                  const std::string& postAddress, const std::string& subject,
                                  const std::string& message, ForumCharset charset)
{
    // Get throws ForumHttpError when the posting page has an error status.
    html.LoadHtml(DecodeForumAnswer(client.Get(postAddress)));
    std::string formhash, posttime;
    // Each missing field is handled in turn. If the page shows a forum message, that message is
    // raised as a ForumRefusal. Only a page without one raises runtime_error.
    for (const auto& [name, value] : {std::pair{"formhash", &formhash}, std::pair{"posttime", &posttime}}) {
        if (FindFormValue(html, name, *value))
            continue;
        // Not logged in (any more), no permission for the board: the forum says why instead
        // of showing its form.
        const std::string why = ForumPageMessage(html);
        if (!why.empty())
            throw ForumRefusal(why);
        MissingElement(name);
    }
    // Send, unlike Post, does not throw on an error status, so every answer to the topic reaches
    // JudgeTopicAnswer.
    const ForumAnswer answer = client.Send(postAddress + "&extra=&topicsubmit=yes",
                                           {
                                               {"formhash", formhash},
                                               {"posttime", posttime},
                                               {"wysiwyg", "1"},
                                               {"subject", InForumCharset(subject, charset)},
                                               {"message", InForumCharset(message, charset)},
                                           });
    return JudgeTopicAnswer(answer, html);
}
