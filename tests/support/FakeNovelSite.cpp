/*
 * Serves pages held in memory over HTTP on a local ephemeral port for client tests, with
 * keep-alive, gzip, delays, held requests, status-line rewriting and connection resets. Tests
 * register pages by path, including sequences that give one page per request. Every GET goes to
 * Answer, which logs it, picks the page, may block or pause, then fills the response. A Server
 * subclass runs each connection's loop: it registers the connection, serves requests until the
 * connection is idle, closed or reset, and stamps each logged request's answer time. A
 * thread-local Connection carries per-connection state from Answer to ConnectionStream, and mutex_
 * and changed_ guard all shared state and wake waiters at shutdown.
 */
#include "FakeNovelSite.h"

#include <algorithm>
#include <cctype>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Used both as httplib's keep-alive timeout and as the connection loop's wait for the next
// request.
constexpr int kKeepAliveSeconds = 30;
// Each readiness poll on a connection's socket gives up after this many milliseconds.
constexpr int kReadTimeoutMs = 5000;

// One accepted connection, as the handler running on it sees it.
struct Connection {
    // From OpenConnection; 0 when the site is stopping, which ends the loop before any request.
    int id = 0;
    // Requests served so far on this connection; the first one pays a double round trip in Answer.
    int requests = 0;
    // Replaces parts of the next status line written ("" keeps the part).
    std::string protocol, reason;
    bool reset = false;      // the answer is dropped and the connection reset
    // Zero means there is nothing to stamp in Answered.
    std::size_t logged = 0;  // the request log's entry of the request in hand, plus one
};

// The connection the current server thread is serving.
thread_local Connection* current = nullptr;

// gzip at zlib's default level: what sites send, and cheap enough for a benchmark to ignore.
std::string Gzipped(const std::string& bytes)
{
    // windowBits 15 + 16 makes zlib write a gzip header and trailer instead of a zlib wrapper.
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound leaves room for all the output, so a single Z_FINISH call should end the
    // stream. A failed init or any other result gives an empty string, which Answer takes as "send
    // uncompressed".
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

bool IsText(const std::string& contentType)
{
    return contentType.starts_with("text/");
}

bool AcceptsGzip(const httplib::Request& request)
{
    // A substring test on the header value.
    return request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

// True when poll reports readiness, an error or a hang-up before timeoutMs; false on timeout or
// poll failure.
bool WaitFor(int socket, short events, int timeoutMs)
{
    pollfd p{socket, events, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

// "HTTP/1.1 404 Not Found" with the protocol and/or the reason phrase replaced.
std::string RewrittenStatusLine(const std::string& line, const Connection& connection)
{
    // Given "HTTP/1.1 404 Not Found": first is 8 and second is 12. With reason "Gone" the result
    // is "HTTP/1.1 404 Gone"; with protocol "HTTP/1.0" it is "HTTP/1.0 404 Not Found".
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    // A line with fewer than two spaces is returned unchanged.
    if (second == std::string::npos)
        return line;
    const std::string protocol = connection.protocol.empty() ? line.substr(0, first) : connection.protocol;
    const std::string reason = connection.reason.empty() ? line.substr(second + 1) : connection.reason;
    return protocol + line.substr(first, second - first) + " " + reason;
}

// A kept-alive connection's socket. httplib writes the status line itself, always with the
// standard phrase; this stream puts in what the page asked for.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int socket, Connection& connection) : socket_(socket), connection_(connection) {}

    bool is_readable() const override { return WaitFor(socket_, POLLIN, kReadTimeoutMs); }
    bool is_writable() const override { return WaitFor(socket_, POLLOUT, kReadTimeoutMs); }
    ssize_t read(char* ptr, size_t size) override
    {
        return is_readable() ? ::recv(socket_, ptr, size, 0) : -1;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        // Once the answer is to be dropped, writes claim success without sending anything, so
        // httplib finishes and the loop then resets the socket.
        if (connection_.reset)
            return static_cast<ssize_t>(size);
        std::string data(ptr, size);
        // Only a write that starts with "HTTP/" is the status line. The overrides are cleared
        // after one use, so later writes, including the body, go out untouched.
        if ((!connection_.protocol.empty() || !connection_.reason.empty()) && data.starts_with("HTTP/")) {
            const std::size_t end = data.find("\r\n");
            data.replace(0, end, RewrittenStatusLine(data.substr(0, end), connection_));
            connection_.protocol.clear();
            connection_.reason.clear();
        }
        for (size_t sent = 0; sent < data.size();) {
            const ssize_t n = ::send(socket_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return -1;
            sent += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        Address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        Address(::getsockname, ip, port);
    }
    socket_t socket() const override { return socket_; }

private:
    // Fills ip and port only when both the query and the conversion succeed; otherwise the
    // caller's values stay as they were.
    void Address(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        char text[INET_ADDRSTRLEN] = {};
        if (query(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) {
            ip = text;
            port = ntohs(address.sin_port);
        }
    }

    int socket_;
    Connection& connection_;
};

}  // namespace

// Replaces httplib's per-connection loop, so the site can count connections, shut them all down on
// destruction and reset them on demand.
class FakeNovelSite::Server : public httplib::Server {
public:
    explicit Server(FakeNovelSite& site) : site_(site)
    {
        // Idle kept-alive connections each hold a thread.
        new_task_queue = [] { return new httplib::ThreadPool(32); };
        set_keep_alive_timeout(kKeepAliveSeconds);
        set_keep_alive_max_count(1000000);
    }

private:
    bool process_and_close_socket(socket_t socket) override
    {
        // Header and body go out in two writes; without this the body waits for a delayed
        // acknowledgement (40 ms) on every kept-alive answer after the first.
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Connection connection;
        // Registered before serving, so the destructor can shut this socket down; an id of 0 skips
        // the loop entirely.
        connection.id = site_.OpenConnection(socket);
        ConnectionStream stream(socket, connection);
        // Answer runs on this thread inside process_request and reaches the connection through
        // current.
        current = &connection;
        bool ok = true;
        // The site's end shuts the socket down, which ends the wait at once.
        while (connection.id > 0 && WaitFor(socket, POLLIN, kKeepAliveSeconds * 1000)) {
            bool closed = false;
            // false keeps the connection open after the answer.
            ok = process_request(stream, false, closed, [](httplib::Request&) {});
            // Stamps the time of the request Answer logged; a request that never reached Answer
            // leaves logged at 0 and stamps nothing.
            site_.Answered(connection.logged);
            connection.logged = 0;
            if (!ok || closed || connection.reset)
                break;
        }
        current = nullptr;
        // Unregistered before close, so the destructor never shuts down a descriptor number that
        // is already closed.
        site_.CloseConnection(socket);
        if (connection.reset) {
            // Closing with a zero linger time sends a reset instead of the orderly end.
            const linger abortive{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        } else {
            ::shutdown(socket, SHUT_RDWR);
        }
        ::close(socket);
        return ok;
    }

    FakeNovelSite& site_;
};

FakeNovelSite::FakeNovelSite() : server_(std::make_unique<Server>(*this))
{
    auto answer = [this](const httplib::Request& request, httplib::Response& response) {
        Answer(request, response);
    };
    // ".*" matches every path, so each GET goes through Answer.
    server_->Get(".*", answer);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until httplib's loop runs, so requests sent right after construction are served.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeNovelSite::~FakeNovelSite()
{
    {
        std::lock_guard lock(mutex_);
        // Set before stop: it ends Pause and held requests early and makes OpenConnection refuse
        // any connection accepted from now on.
        stopping_ = true;
        changed_.notify_all();
    }
    server_->stop();
    {
        // Wakes the threads that wait on a kept-alive connection; no connection opens after this.
        std::lock_guard lock(mutex_);
        for (const int socket : openSockets_)
            ::shutdown(socket, SHUT_RDWR);
    }
    thread_.join();
}

std::string FakeNovelSite::Address(const std::string& path) const
{
    return "http://" + Host() + path;
}

std::string FakeNovelSite::Host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

// Pages are shared and const, so Answer can keep serving one it already picked even if the test
// replaces or removes that path meanwhile.
void FakeNovelSite::Set(const std::string& path, Page page)
{
    std::lock_guard lock(mutex_);
    pages_[path] = std::make_shared<const Page>(std::move(page));
}

void FakeNovelSite::SetPage(const std::string& path, std::string body)
{
    Page page;
    page.body = std::move(body);
    Set(path, std::move(page));
}

void FakeNovelSite::SetFile(const std::string& path, std::string bytes, const std::string& contentType)
{
    Page page;
    page.body = std::move(bytes);
    page.contentType = contentType;
    Set(path, std::move(page));
}

void FakeNovelSite::SetStatus(const std::string& path, int status, const std::string& reason,
                              const std::string& protocol)
{
    Page page;
    page.status = status;
    page.reason = reason;
    page.protocol = protocol;
    // The body is the bare status number, e.g. "<html><body>503</body></html>".
    page.body = "<html><body>" + std::to_string(status) + "</body></html>";
    Set(path, std::move(page));
}

// No body is set, so Answer sends an empty one with only the status and Location.
void FakeNovelSite::SetRedirect(const std::string& path, const std::string& location, int status)
{
    Page page;
    page.status = status;
    page.location = location;
    Set(path, std::move(page));
}

void FakeNovelSite::Remove(const std::string& path)
{
    std::lock_guard lock(mutex_);
    pages_.erase(path);
    // Clears both maps, so the path answers 404 afterwards.
    sequences_.erase(path);
}

void FakeNovelSite::SetSequence(const std::string& path, std::vector<Page> pages)
{
    std::lock_guard lock(mutex_);
    auto& sequence = sequences_[path];
    sequence.clear();
    for (Page& page : pages)
        sequence.push_back(std::make_shared<const Page>(std::move(page)));
    // An empty list removes the sequence, leaving any fixed page at that path to answer.
    if (sequence.empty())
        sequences_.erase(path);
}

// Compares names without regard to case and returns the first match, or an empty string if none
// matches.
std::string FakeNovelSite::Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    return {};
}

void FakeNovelSite::Answered(std::size_t logged)
{
    std::lock_guard lock(mutex_);
    // logged is an index plus one; the bound check covers a log that ClearRequests shortened
    // before the answer went out.
    if (logged > 0 && logged <= requests_.size())
        requests_[logged - 1].answered = std::chrono::steady_clock::now();
}

void FakeNovelSite::SetCompression(bool on)
{
    std::lock_guard lock(mutex_);
    compression_ = on;
}

std::vector<FakeNovelSite::Request> FakeNovelSite::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> FakeNovelSite::RequestedPaths() const
{
    std::vector<std::string> paths;
    for (const Request& request : Requests())
        paths.push_back(request.path);
    return paths;
}

void FakeNovelSite::ClearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void FakeNovelSite::SetRoundTrip(int ms)
{
    std::lock_guard lock(mutex_);
    roundTripMs_ = ms;
}

int FakeNovelSite::ConnectionCount() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

void FakeNovelSite::Hold(const std::string& path)
{
    std::lock_guard lock(mutex_);
    heldPaths_.insert(path);
}

bool FakeNovelSite::WaitUntilHeld(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // True as soon as any request is blocked in Answer; false after timeout.
    return changed_.wait_for(lock, timeout, [this] { return heldNow_ > 0; });
}

// Bumping releases_ lets every request blocked now see a change even if Hold is called again at
// once; clearing the paths lets later requests through.
void FakeNovelSite::Release()
{
    std::lock_guard lock(mutex_);
    heldPaths_.clear();
    ++releases_;
    changed_.notify_all();
}

int FakeNovelSite::OpenConnection(int socket)
{
    std::lock_guard lock(mutex_);
    if (stopping_)
        return 0;
    openSockets_.insert(socket);
    // Ids count every connection ever accepted, starting at 1; ConnectionCount reports this total,
    // not the number open now.
    return ++connections_;
}

void FakeNovelSite::CloseConnection(int socket)
{
    std::lock_guard lock(mutex_);
    openSockets_.erase(socket);
}

void FakeNovelSite::Pause(int ms)
{
    if (ms <= 0)
        return;
    std::unique_lock lock(mutex_);
    // Waits on changed_, so shutdown cuts any delay short; other notifications only recheck
    // stopping_.
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void FakeNovelSite::Answer(const httplib::Request& request, httplib::Response& response)
{
    // Valid only on a server thread inside process_and_close_socket, where current is set.
    Connection& connection = *current;
    ++connection.requests;
    // Drops the status-line overrides an earlier answer on this connection did not use.
    connection.protocol.clear();
    connection.reason.clear();
    std::shared_ptr<const Page> page;
    int waitMs = 0;
    bool compression = true;
    {
        std::unique_lock lock(mutex_);
        // Logged before the lookup, so 404s, held requests and resets all appear in Requests().
        Request logged{request.target, request.get_header_value("User-Agent"),
                       request.get_header_value("Accept-Encoding"), connection.id};
        logged.headers.assign(request.headers.begin(), request.headers.end());
        logged.arrived = std::chrono::steady_clock::now();
        requests_.push_back(std::move(logged));
        connection.logged = requests_.size();
        if (const auto found = pages_.find(request.target); found != pages_.end())
            page = found->second;
        // A sequence takes precedence over a fixed page, and its last page repeats: with [A, B],
        // requests get A, B, B, B.
        if (auto found = sequences_.find(request.target); found != sequences_.end()) {
            auto& sequence = found->second;
            page = sequence.front();
            if (sequence.size() > 1)
                sequence.erase(sequence.begin());
        }
        if (heldPaths_.count(request.target)) {
            ++heldNow_;
            changed_.notify_all();
            const unsigned releases = releases_;
            // The wait releases the lock; the releases_ snapshot makes this request leave only on
            // a Release after it arrived, or at shutdown.
            changed_.wait(lock, [&] { return stopping_ || releases_ != releases; });
            --heldNow_;
        }
        // With a round trip of 50 ms and delayMs of 10, the first request on a connection waits
        // 110 ms and later ones 60 ms.
        waitMs = roundTripMs_ * (connection.requests == 1 ? 2 : 1) + (page ? page->delayMs : 0);
        compression = compression_;
    }
    // Outside the locked block, because Pause takes mutex_ itself.
    Pause(waitMs);

    if (!page) {
        // Built once and shared by every thread; it has no overrides, so the status line stays
        // standard.
        static const auto notFound = [] {
            auto missing = std::make_shared<Page>();
            missing->status = 404;
            missing->body = "<html><body>404 Not Found</body></html>";
            return missing;
        }();
        page = notFound;
    }
    // Nothing is set on the response; the stream swallows httplib's answer and the loop resets the
    // socket.
    if (page->reset) {
        connection.reset = true;
        return;
    }
    response.status = page->status;
    if (!page->location.empty())
        response.set_header("Location", page->location);
    for (const auto& [name, value] : page->headers)
        response.set_header(name, value);
    if (page->trickleBytes > 0) {
        // Slowly enough that a client's idle time-out never fires, for ever if need be.
        auto body = std::make_shared<const std::string>(page->body);
        // A body of 1000 bytes with step 100 and trickleMs 50 goes out in ten chunks over about
        // half a second.
        const std::size_t step = static_cast<std::size_t>(page->trickleBytes);
        const int pause = page->trickleMs;
        response.set_content_provider(
            body->size(), page->contentType.c_str(),
            [this, body, step, pause](size_t offset, size_t length, httplib::DataSink& sink) {
                Pause(pause);
                {
                    std::lock_guard lock(mutex_);
                    // Returning false ends the transfer, so shutdown doesn't wait for a slow body.
                    if (stopping_)
                        return false;
                }
                // Sends at most one step; httplib calls again for the rest, from the next offset.
                return sink.write(body->data() + offset, std::min(length, step));
            });
    } else if (page->body.empty()) {
        response.set_content("", page->contentType.c_str());
    } else {
        // httplib would compress with brotli at its slowest setting, which costs a simulated
        // round trip's worth per page; so bodies go out as providers of known length, which
        // it leaves alone, gzipped here when the client accepts it.
        std::string packed = compression && IsText(page->contentType) && AcceptsGzip(request)
                                 ? Gzipped(page->body)
                                 : std::string();
        if (!packed.empty())
            response.set_header("Content-Encoding", "gzip");
        auto body = std::make_shared<const std::string>(packed.empty() ? page->body : std::move(packed));
        response.set_content_provider(body->size(), page->contentType.c_str(),
                                      [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                          // Serves the compressed or plain bytes from the offset
                                          // httplib asks for.
                                          sink.write(body->data() + offset, length);
                                          return true;
                                      });
    }
    // Stored only after the response is built; the stream applies them when httplib writes the
    // status line after this handler returns.
    connection.protocol = page->protocol;
    connection.reason = page->reason;
}
