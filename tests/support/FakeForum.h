#pragma once
// A Discuz! 7.2 forum on 127.0.0.1 (an ephemeral port), as much of it as the poster meets:
//   GET  /logging.php?action=login                  login page with "formhash" and "cookietime" (GBK)
//   POST /logging.php?action=login&loginsubmit=true  sets the "cdb_auth" cookie for the right
//                                                     user and password, else shows the login link
//   GET  /post.php?action=newthread&fid=2            with the cookie: the form with "formhash" and
//                                                     "posttime" (UTF-8); without: a notice
//   POST /post.php?action=newthread&fid=2&extra=&topicsubmit=yes
//                                                     a topic, accepted only with the cookie
// Every request is recorded with its headers and its form fields decoded back to bytes.
//
// Switches make it answer as a real Discuz! 7.2 forum does: a member formhash on the posting
// page that differs from the login page's and is checked, refusals as 200 message pages (not
// logged in, wrong formhash, subject over 80 bytes, message over a limit, flood control, a
// required thread type), the several status lines of a successful topic, moderation, the UTF-8
// edition and the lock-out after failed logins. Message pages are laid out as the default
// template lays them out (the message in an element of class "alert_error", "alert_info" or
// "alert_right"). A subject over 80 bytes (trimmed, HTML-escaped) and an empty subject or
// message are always refused.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

class FakeForum {
public:
    struct Request {
        std::string method;
        std::string target;                                       // path and query
        std::string body;                                         // as sent
        std::vector<std::pair<std::string, std::string>> fields;  // decoded form fields, in order
        std::string cookie, userAgent, accept, contentType;
        std::string Field(const std::string& name) const;
        std::vector<std::string> FieldNames() const;
    };
    struct Topic {
        std::string subject, message;  // the bytes as received: 8-bit text, or UTF-8 in that edition
    };
    // How an accepted topic is answered. Page: a bare paragraph saying it was posted;
    // SuccessPage: the default template's message page; MovedTemporarily, Found, SeeOther: a
    // redirect to the topic with that status line; RedirectElsewhere: to the board's list;
    // UnknownPage: a 200 page without any message; NotFound: 404.
    enum class TopicAnswer {
        Page,
        MovedTemporarily,
        NotFound,
        Found,
        SeeOther,
        SuccessPage,
        RedirectElsewhere,
        UnknownPage
    };

    static constexpr const char* kFormHash = "8f3a2b1c";        // a guest's, on the login page
    static constexpr const char* kMemberFormHash = "5d7e9c04";  // the member's, with SetMemberFormHash

    FakeForum();
    ~FakeForum();
    FakeForum(const FakeForum&) = delete;
    FakeForum& operator=(const FakeForum&) = delete;

    std::string LoginAddress() const;  // http://127.0.0.1:<port>/logging.php?action=login
    std::string PostAddress() const;   // http://127.0.0.1:<port>/post.php?action=newthread&fid=2

    // The account the forum accepts (8-bit text).
    void SetAccount(const std::string& user, const std::string& password);
    // Off: the login page lacks its "cookietime" field.
    void SetLoginPageComplete(bool complete);
    void SetTopicAnswer(TopicAnswer answer);

    // On: after login the posting page carries kMemberFormHash, and a topic must carry it.
    void SetMemberFormHash(bool on);
    // Not empty: the posting page hands out this formhash (a stale form) whatever is checked.
    void SetPostPageFormHash(const std::string& formhash);
    // The login cookie no longer counts, as when the session ran out.
    void ForgetSessions();
    // A message longer than this many bytes is refused (0: no limit).
    void SetMaxMessageBytes(size_t bytes);
    // A topic within this many seconds of the last one accepted is refused (0: no flood control).
    void SetFloodControl(int seconds);
    // A topic without a thread type is refused.
    void SetThreadTypeRequired(bool required);
    // Topics are accepted and wait for a moderator.
    void SetModeration(bool on);
    // Pages in UTF-8, declared in the Content-Type; form values read as UTF-8.
    void SetUtf8Edition(bool on);
    // After this many failed logins every further login is refused (0: never).
    void SetLoginStrikes(int failures);
    // The login page grows by this many bytes of comment.
    void SetLoginPagePadding(size_t bytes);
    // On: a topic post is received, then waits for ReleaseTopics() before it is answered.
    void HoldTopics(bool hold);
    void ReleaseTopics();
    // Waits (up to 10 s) until a topic post is being held.
    bool WaitUntilTopicHeld();

    std::vector<Request> Requests() const;
    std::vector<Topic> Topics() const;

private:
    void Serve();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string user_ = "reader", password_ = "secret";
    bool loginPageComplete_ = true;
    TopicAnswer topicAnswer_ = TopicAnswer::Page;
    bool memberFormHash_ = false, threadTypeRequired_ = false, moderation_ = false, utf8_ = false;
    std::string postPageFormHash_;
    int sessionGeneration_ = 0;
    size_t maxMessageBytes_ = 0, loginPagePadding_ = 0;
    int floodSeconds_ = 0, loginStrikes_ = 0, failedLogins_ = 0;
    std::chrono::steady_clock::time_point lastTopic_{};
    bool anyTopic_ = false;
    bool hold_ = false, held_ = false, released_ = false;
    std::vector<Request> requests_;
    std::vector<Topic> topics_;
};
