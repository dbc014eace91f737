#include "tools/poster/ForumDiscuz.h"

#include <stdexcept>

#include "tools/poster/ForumHttpClient.h"
#include "toolkit/html/DxHtmlParser.h"
#include "toolkit/TextCodec.h"

namespace {

// The "value" of the first element whose name or id is `name`. Forum pages may carry the same
// hidden field in several forms; they all hold the same value.
std::string FormValue(TDxHtmlParser& html, const std::string& name)
{
    TDxWebElementCollection& elements = html.Elements();
    for (int i = 0; i < elements.Count(); ++i) {
        TDxHtmlElement* element = elements.ItemByIndex(i);
        if (element->getAttribute("name") == name || element->getAttribute("id") == name)
            return element->getAttribute("value");
    }
    throw std::runtime_error(Utf8ToGb("页面中没有找到元素 ") + name);
}

} // namespace

DiscuzLoginOutcome DiscuzLogin(ForumHttpClient& client, TDxHtmlParser& html,
                               const std::string& loginAddress, const std::string& user,
                               const std::string& password)
{
    client.ClearCookies();
    html.LoadHtml(DecodeForumAnswer(client.Get(loginAddress)));
    const std::string formhash = FormValue(html, "formhash");
    const std::string cookietime = FormValue(html, "cookietime");
    const std::string answer = DecodeForumAnswer(client.Post(loginAddress + "&loginsubmit=true", {
        {"formhash", formhash},
        {"cookietime", cookietime},
        {"loginfield", "username"},
        {"username", user},
        {"password", password},
        {"questionid", "0"},
        // The text the forum's own form leaves in the answer box, percent signs and all.
        {"answer", "%C7%EB%CA%E4%C8%EB%B4%F0%B0%B8"},
        {"userlogin", "true"},
    }));
    return answer.find("logging.php?action=login") == std::string::npos ? DiscuzLoginOutcome::Succeeded
                                                                          : DiscuzLoginOutcome::Failed;
}

void DiscuzPostTopic(ForumHttpClient& client, TDxHtmlParser& html, const std::string& postAddress,
                     const std::string& subject, const std::string& message)
{
    html.LoadHtml(DecodeForumAnswer(client.Get(postAddress)));
    const std::string formhash = FormValue(html, "formhash");
    const std::string posttime = FormValue(html, "posttime");
    client.Post(postAddress + "&extra=&topicsubmit=yes", {
        {"formhash", formhash},
        {"posttime", posttime},
        {"wysiwyg", "1"},
        {"subject", subject},
        {"message", message},
    });
}
