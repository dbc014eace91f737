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
        std::string target;  // path and query
        std::string body;    // as sent
        std::vector<std::pair<std::string, std::string>> fields;  // decoded form fields, in order
        std::string cookie, userAgent, accept, contentType;
        std::string Field(const std::string& name) const;
        std::vector<std::string> FieldNames() const;
    };
    struct Topic {
        std::string subject, message;  // 8-bit text as received
    };
    enum class TopicAnswer { Page, MovedTemporarily, NotFound };

    static constexpr const char* kFormHash = "8f3a2b1c";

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
    bool hold_ = false, held_ = false, released_ = false;
    std::vector<Request> requests_;
    std::vector<Topic> topics_;
};
