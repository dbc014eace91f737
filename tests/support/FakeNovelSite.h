#pragma once
// A novel site on 127.0.0.1 (an ephemeral port) that answers what the test sets, byte for byte:
// pages in any encoding, pictures, redirects, error answers with any status line, slow answers
// and answers held until the test releases them. Connections are kept alive, counted, and can
// be made to cost a simulated round trip.
//
//   FakeNovelSite site;
//   site.SetPage("/book/1.htm", Utf8ToGb("<html>...</html>"));
//   site.SetRedirect("/old.htm", "/book/1.htm");
//   site.SetStatus("/gone.htm", 404, "Nicht gefunden");
//   ... fetch site.Address("/book/1.htm") ...
//   EXPECT_EQ(site.Requests().at(0).path, "/book/1.htm");
//
// Unknown paths answer "HTTP/1.1 404 Not Found". Everything may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

class FakeNovelSite {
public:
    struct Page {
        int status = 200;
        std::string reason;  // the status line's reason phrase; empty: the standard one
        std::string body;    // raw bytes
        std::string contentType = "text/html";
        std::string location;  // sent as "Location" when not empty
        int delayMs = 0;       // the answer waits this long (after the round trip)
        std::string protocol;  // the status line's protocol; empty: "HTTP/1.1"
        std::vector<std::pair<std::string, std::string>> headers;  // sent as well, e.g. Retry-After
        bool reset = false;  // no answer: the connection is reset instead
        // When set, the body goes out `trickleBytes` at a time, `trickleMs` apart.
        int trickleBytes = 0;
        int trickleMs = 0;
    };
    struct Request {
        std::string path;  // path and query, as requested
        std::string userAgent;
        std::string acceptEncoding;  // empty when the header was not sent
        int connection = 0;          // 1 for the first connection the site accepted, and so on
        std::vector<std::pair<std::string, std::string>> headers;  // every request header
        // On the site's own clock: when the request had arrived, when its answer was written.
        std::chrono::steady_clock::time_point arrived, answered;
        std::string Header(const std::string& name) const;  // any letter case; "" when missing
    };

    FakeNovelSite();
    ~FakeNovelSite();
    FakeNovelSite(const FakeNovelSite&) = delete;
    FakeNovelSite& operator=(const FakeNovelSite&) = delete;

    std::string Address(const std::string& path) const;  // "http://127.0.0.1:<port>" + path
    std::string Host() const;                            // "127.0.0.1:<port>"

    // `path` includes the query string, if any.
    void Set(const std::string& path, Page page);
    void SetPage(const std::string& path, std::string body);  // a 200 "text/html" page
    void SetFile(const std::string& path, std::string bytes, const std::string& contentType);
    // An error answer with a short HTML body; "" keeps the standard reason phrase and protocol.
    void SetStatus(const std::string& path, int status, const std::string& reason = "",
                   const std::string& protocol = "");
    void SetRedirect(const std::string& path, const std::string& location, int status = 302);
    void Remove(const std::string& path);
    // Answers in turn: the first request gets the first, and so on; the last one stays.
    void SetSequence(const std::string& path, std::vector<Page> pages);

    // On (the default), "text/..." answers go out gzipped when the client accepts gzip; off,
    // every answer goes out as it was set.
    void SetCompression(bool on);

    // Requests in the order they arrived (held or delayed ones included).
    std::vector<Request> Requests() const;
    std::vector<std::string> RequestedPaths() const;
    void ClearRequests();

    // Every answer waits `ms` more; the first answer on a new connection waits `ms` once more
    // (the connection's set-up).
    void SetRoundTrip(int ms);
    // Connections the site has accepted so far.
    int ConnectionCount() const;

    // A request to `path` waits, once it has arrived, until Release() (or the site's end).
    void Hold(const std::string& path);
    // True when a request is being held; waits up to `timeout` for one.
    bool WaitUntilHeld(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Lets every held request go on; later requests to those paths are no longer held.
    void Release();

private:
    class Server;

    void Answer(const httplib::Request& request, httplib::Response& response);
    // 0 when the site is shutting down and the connection is to be closed at once.
    int OpenConnection(int socket);
    void CloseConnection(int socket);
    // Notes the time the answer to that request (its log entry plus one) was written.
    void Answered(std::size_t logged);
    // Waits `ms`, less when the site shuts down.
    void Pause(int ms);

    std::unique_ptr<Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, std::shared_ptr<const Page>> pages_;
    std::map<std::string, std::vector<std::shared_ptr<const Page>>> sequences_;
    std::vector<Request> requests_;
    bool compression_ = true;
    int roundTripMs_ = 0;
    int connections_ = 0;
    std::set<int> openSockets_;
    std::set<std::string> heldPaths_;
    int heldNow_ = 0;
    unsigned releases_ = 0;
};
