#include "FakeForum.h"

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "toolkit/TextCodec.h"

namespace {

const char* const kAuthCookie = "cdb_auth=c2VjcmV0LXRva2Vu";
const char* const kPostTime = "1712345678";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// As PHP reads a form: "+" is a blank, "%XX" a byte.
std::string FormDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t from = 0;
    while (from < body.size()) {
        size_t end = body.find('&', from);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(from, end - from);
        const size_t eq = pair.find('=');
        fields.emplace_back(FormDecoded(pair.substr(0, eq)),
                            eq == std::string::npos ? std::string() : FormDecoded(pair.substr(eq + 1)));
        from = end + 1;
    }
    return fields;
}

// A stream over one connection that answers once and writes a 302 with the reason phrase of
// the servers the poster was written against ("Moved Temporarily"), which httplib cannot.
class OneAnswerStream : public httplib::Stream {
public:
    explicit OneAnswerStream(int sock) : sock_(sock) {}

    bool is_readable() const override { return Wait(POLLIN); }
    bool is_writable() const override { return Wait(POLLOUT); }
    ssize_t read(char* ptr, size_t size) override
    {
        return is_readable() ? ::recv(sock_, ptr, size, 0) : -1;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        std::string data(ptr, size);
        const std::string found = "HTTP/1.1 302 Found\r\n";
        if (data.compare(0, found.size(), found) == 0)
            data.replace(0, found.size(), "HTTP/1.1 302 Moved Temporarily\r\n");
        for (size_t sent = 0; sent < data.size();) {
            const ssize_t n = ::send(sock_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return -1;
            sent += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return sock_; }

private:
    bool Wait(short events) const
    {
        pollfd p{sock_, events, 0};
        return ::poll(&p, 1, 5000) > 0;
    }
    int sock_;
};

class ForumServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override
    {
        OneAnswerStream stream(sock);
        bool closed = false;
        const bool ok = process_request(stream, true, closed, [](httplib::Request&) {});
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
};

std::string LoginPage(bool complete)
{
    std::string page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
        "<title>会员登录 - Discuz! Board</title></head><body>"
        "<form method=\"post\" name=\"login\" id=\"loginform\" "
        "action=\"logging.php?action=login&amp;loginsubmit=true\">"
        "<input type=\"hidden\" name=\"formhash\" value=\"" + std::string(FakeForum::kFormHash) + "\" />"
        "<input type=\"hidden\" name=\"referer\" value=\"index.php\" />";
    if (complete)
        page += "<input type=\"checkbox\" class=\"checkbox\" name=\"cookietime\" id=\"cookietime\" "
                "value=\"2592000\" /> 记住我的登录状态";
    page += "<input type=\"text\" name=\"username\" /><input type=\"password\" name=\"password\" />"
            "<button type=\"submit\" name=\"loginsubmit\" value=\"true\">会员登录</button>"
            "</form></body></html>";
    return Utf8ToGb(page);
}

std::string PostPage(bool loggedIn)
{
    // Logged in or not, the page carries the search box's formhash; only the post form has posttime.
    std::string page =
        "<html><head><meta charset=\"utf-8\"><title>发新话题 - Discuz! Board</title></head><body>"
        "<form id=\"searchform\" method=\"post\" action=\"search.php\">"
        "<input type=\"hidden\" name=\"formhash\" value=\"" + std::string(FakeForum::kFormHash) + "\" /></form>";
    if (loggedIn)
        page += "<form method=\"post\" id=\"postform\" "
                "action=\"post.php?action=newthread&amp;fid=2&amp;extra=&amp;topicsubmit=yes\">"
                "<input type=\"hidden\" name=\"formhash\" id=\"formhash\" value=\"" +
                std::string(FakeForum::kFormHash) + "\" />"
                "<input type=\"hidden\" name=\"posttime\" id=\"posttime\" value=\"" + kPostTime + "\" />"
                "<input type=\"hidden\" name=\"wysiwyg\" id=\"wysiwyg\" value=\"1\" />"
                "<input type=\"text\" name=\"subject\" /><textarea name=\"message\"></textarea></form>";
    else
        page += "<p>您无权进行当前操作，请先 <a href=\"logging.php?action=login\">登录</a></p>";
    return page + "</body></html>";
}

} // namespace

std::string FakeForum::Request::Field(const std::string& name) const
{
    for (const auto& [n, v] : fields)
        if (n == name)
            return v;
    return "<missing>";
}

std::vector<std::string> FakeForum::Request::FieldNames() const
{
    std::vector<std::string> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    return names;
}

FakeForum::FakeForum() : server_(std::make_unique<ForumServer>())
{
    httplib::Server& s = *server_;
    auto record = [this](const httplib::Request& req) {
        Request r;
        r.method = req.method;
        r.target = req.target;
        r.body = req.body;
        r.fields = req.method == "POST" ? FormFields(req.body) : decltype(r.fields){};
        r.cookie = req.get_header_value("Cookie");
        r.userAgent = req.get_header_value("User-Agent");
        r.accept = req.get_header_value("Accept");
        r.contentType = req.get_header_value("Content-Type");
        std::lock_guard lock(mutex_);
        requests_.push_back(r);
        return r;
    };
    auto loggedIn = [](const Request& r) { return r.cookie.find(kAuthCookie) != std::string::npos; };

    s.Get("/logging.php", [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        std::lock_guard lock(mutex_);
        res.set_content(LoginPage(loginPageComplete_), "text/html; charset=gbk");
    });
    s.Post("/logging.php", [this, record](const httplib::Request& req, httplib::Response& res) {
        const Request r = record(req);
        std::lock_guard lock(mutex_);
        const bool accepted = r.Field("formhash") == kFormHash && r.Field("username") == user_ &&
                              r.Field("password") == password_;
        if (accepted) {
            res.set_header("Set-Cookie", std::string(kAuthCookie) + "; path=/; httponly");
            res.set_content(Utf8ToGb("<p>欢迎您回来，") + user_ + Utf8ToGb("。现在将转入登录前页面。</p>"),
                            "text/html; charset=gbk");
        } else {
            res.set_content(Utf8ToGb("<p>密码错误，您可以 <a href=\"logging.php?action=login\">重新登录</a></p>"),
                            "text/html; charset=gbk");
        }
    });
    s.Get("/post.php", [record, loggedIn](const httplib::Request& req, httplib::Response& res) {
        res.set_content(PostPage(loggedIn(record(req))), "text/html; charset=utf-8");
    });
    s.Post("/post.php", [this, record, loggedIn](const httplib::Request& req, httplib::Response& res) {
        const Request r = record(req);
        std::unique_lock lock(mutex_);
        if (!loggedIn(r) || r.Field("formhash") != kFormHash || r.Field("posttime") != kPostTime) {
            res.set_content(Utf8ToGb("<p>您无权进行当前操作</p>"), "text/html; charset=gbk");
            return;
        }
        topics_.push_back({r.Field("subject"), r.Field("message")});
        if (hold_) {
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
        }
        switch (topicAnswer_) {
        case TopicAnswer::Page:
            res.set_content(Utf8ToGb("<p>非常感谢，您的主题已经发布</p>"), "text/html; charset=gbk");
            break;
        case TopicAnswer::MovedTemporarily:
            res.status = 302;
            res.set_header("Location", "viewthread.php?tid=1");
            break;
        case TopicAnswer::NotFound:
            res.status = 404;
            res.set_content("<p>Not Found</p>", "text/html");
            break;
        }
    });

    port_ = s.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!s.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeForum::~FakeForum()
{
    ReleaseTopics();
    server_->stop();
    thread_.join();
}

std::string FakeForum::LoginAddress() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/logging.php?action=login";
}

std::string FakeForum::PostAddress() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/post.php?action=newthread&fid=2";
}

void FakeForum::SetAccount(const std::string& user, const std::string& password)
{
    std::lock_guard lock(mutex_);
    user_ = user;
    password_ = password;
}

void FakeForum::SetLoginPageComplete(bool complete)
{
    std::lock_guard lock(mutex_);
    loginPageComplete_ = complete;
}

void FakeForum::SetTopicAnswer(TopicAnswer answer)
{
    std::lock_guard lock(mutex_);
    topicAnswer_ = answer;
}

void FakeForum::HoldTopics(bool hold)
{
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

void FakeForum::ReleaseTopics()
{
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

bool FakeForum::WaitUntilTopicHeld()
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return held_; });
}

std::vector<FakeForum::Request> FakeForum::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<FakeForum::Topic> FakeForum::Topics() const
{
    std::lock_guard lock(mutex_);
    return topics_;
}
