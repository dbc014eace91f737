#pragma once
// Logging in to a Discuz! 7.2 forum and posting a new topic there, as its own forms do: fetch
// the form page for its hidden values, then post the fields in the forum's order; and reading
// what the forum answered, which is only ever told by the answer's meaning: a redirect to the
// new topic, or a message page whose text says what happened.
#include <stdexcept>
#include <string>

#include "tools/poster/ForumForm.h"

class ForumHttpClient;
struct ForumAnswer;
class TDxHtmlParser;

// The forum refused, with its own message (8-bit text, one line) as the text.
class ForumRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// LockedOut: too many failed logins lately; the forum takes no login for a while.
enum class DiscuzLoginOutcome { Succeeded, Failed, LockedOut };

struct DiscuzLoginDetails {
    ForumCharset charset = ForumCharset::Gbk;  // as the login page declared it
    std::string message;                       // the forum's message on its answer, one line
};

// Clears the client's cookies, fetches the login page (the account's logging.php?action=login)
// for "formhash" and "cookietime" and the forum's charset, and posts the login form, every value
// in that charset, to the same address followed by "&loginsubmit=true". Failed: the forum
// answered with its login link again. Raises ForumHttpError or std::runtime_error (a page
// without one of the two elements).
DiscuzLoginOutcome DiscuzLogin(ForumHttpClient& client, TDxHtmlParser& html, const std::string& loginAddress,
                               const std::string& user, const std::string& password,
                               DiscuzLoginDetails* details = nullptr);

enum class TopicVerdict {
    Posted,        // a redirect to the topic, or a page saying it was posted
    AwaitsReview,  // accepted; a moderator has to approve it first
    Refused,       // a message page saying why not
    NotPosted,     // anything else: a redirect elsewhere, an error status, a page without a message
};

struct DiscuzTopicAnswer {
    TopicVerdict verdict = TopicVerdict::NotPosted;
    std::string message;     // the forum's message (8-bit text, one line), when its page shows one
    std::string statusLine;  // the answer's status line
};

// Fetches the posting page (post.php?action=newthread&fid=...) for "formhash" and "posttime"
// and posts the topic, every value in `charset`, to the same address followed by
// "&extra=&topicsubmit=yes". Raises ForumHttpError (no answer, or a posting page with an error
// status), ForumRefusal (a posting page that shows the forum's message instead of its form) or
// std::runtime_error (a posting page without its fields and without a message).
DiscuzTopicAnswer DiscuzPostTopic(ForumHttpClient& client, TDxHtmlParser& html,
                                  const std::string& postAddress, const std::string& subject,
                                  const std::string& message, ForumCharset charset = ForumCharset::Gbk);

// What an answer to a new topic means.
DiscuzTopicAnswer JudgeTopicAnswer(const ForumAnswer& answer, TDxHtmlParser& html);

// The message a forum's message page shows, from the loaded document: the element of class
// "alert_error", "alert_info" or "alert_right" (or id "messagetext"), else the page's first
// paragraph with text; its first line, trimmed. "" when there is none.
std::string ForumPageMessage(TDxHtmlParser& html);

// For a refusal by flood control, the seconds the forum wants between two posts (15 when its
// message names no figure); -1 for any other message.
int FloodControlSeconds(const std::string& message);
