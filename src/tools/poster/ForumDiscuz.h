#pragma once
// Logging in to a Discuz! 7.2 forum and posting a new topic there, as its own forms do: fetch
// the form page for its hidden values, then post the fields in the forum's order.
#include <string>

class ForumHttpClient;
class TDxHtmlParser;

enum class DiscuzLoginOutcome { Succeeded, Failed };

// Clears the client's cookies, fetches the login page (the account's logging.php?action=login)
// for "formhash" and "cookietime", and posts the login form to the same address followed by
// "&loginsubmit=true". Failed: the forum answered with its login link again. Raises
// ForumHttpError or std::runtime_error (a page without one of the two elements).
DiscuzLoginOutcome DiscuzLogin(ForumHttpClient& client, TDxHtmlParser& html,
                               const std::string& loginAddress, const std::string& user,
                               const std::string& password);

// Fetches the posting page (post.php?action=newthread&fid=...) for "formhash" and "posttime"
// and posts the topic to the same address followed by "&extra=&topicsubmit=yes". The answer's
// body is not examined. Raises as DiscuzLogin.
void DiscuzPostTopic(ForumHttpClient& client, TDxHtmlParser& html, const std::string& postAddress,
                     const std::string& subject, const std::string& message);
