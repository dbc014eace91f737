#include "FakeForum.h"

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "toolkit/TextCodec.h"

namespace {

// Cookie name and value prefix; the session generation is appended to it, so after ForgetSessions
// an old cookie no longer contains the current string and loggedIn fails.
const char* const kAuthCookie = "cdb_auth=c2VjcmV0LXRva2Vu";
// The posttime the post form hands out; a topic POST is refused unless it sends exactly this value
// back.
const char* const kPostTime = "1712345678";

// The status line the answer in progress on this thread goes out with, when a handler chose
// one; httplib would write its own reason phrase.
thread_local std::string tStatusLine;

// Maps one hexadecimal digit to 0–15, or to -1 for any other character, so that FormDecoded leaves
// a malformed escape as literal text.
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
            // The first digit is the high nibble, so "%4A" yields the byte 0x4A; i then skips the
            // two digits it consumed.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits a form body on '&' and each pair on its first '='. A pair without '=' gets an empty
// value, an empty body gives no fields, and duplicate names keep their order, so Request::Field
// sees the first one.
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
        // Steps past the '&'; when end was body.size(), this goes past the end and the loop stops,
        // so a trailing '&' adds no empty field.
        from = end + 1;
    }
    return fields;
}

// A stream over one connection that answers once and writes a 302 with the reason phrase of
// the servers the poster was written against ("Moved Temporarily"), which httplib cannot, or
// the status line a handler chose.
class OneAnswerStream : public httplib::Stream {
public:
    explicit OneAnswerStream(int sock) : sock_(sock) {}

    // Each readiness check polls for up to 5 s; read returns -1 when the socket is not readable
    // within that time.
    bool is_readable() const override { return Wait(POLLIN); }
    bool is_writable() const override { return Wait(POLLOUT); }
    ssize_t read(char* ptr, size_t size) override { return is_readable() ? ::recv(sock_, ptr, size, 0) : -1; }
    // Only a write that starts with "HTTP/1.1 " and holds a line end is treated as the status
    // line. A status line chosen by a handler replaces that first line whole; otherwise "302
    // Found" becomes "302 Moved Temporarily". The return value is always the caller's size, even
    // when the rewritten line has a different length.
    ssize_t write(const char* ptr, size_t size) override
    {
        std::string data(ptr, size);
        const std::string found = "HTTP/1.1 302 Found\r\n";
        const size_t lineEnd = data.find("\r\n");
        if (data.compare(0, 9, "HTTP/1.1 ") == 0 && lineEnd != std::string::npos && !tStatusLine.empty())
            data.replace(0, lineEnd, tStatusLine);
        else if (data.compare(0, found.size(), found) == 0)
            data.replace(0, found.size(), "HTTP/1.1 302 Moved Temporarily\r\n");
        // send may write only part of the data, so it loops. MSG_NOSIGNAL keeps a closed peer from
        // raising SIGPIPE, and any zero or negative send fails the whole write.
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
    // True when poll reports the socket ready, in error or hung up within 5 s; false on timeout.
    bool Wait(short events) const
    {
        pollfd p{sock_, events, 0};
        return ::poll(&p, 1, 5000) > 0;
    }
    int sock_;
};

// Overrides httplib's per-connection routine, so each connection answers exactly one request and
// is then shut down and closed.
class ForumServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override
    {
        OneAnswerStream stream(sock);
        // Pool threads are reused across connections, so the line left by an earlier Found answer
        // must not rewrite this connection's status.
        tStatusLine.clear();
        bool closed = false;
        // The true argument marks this as the connection's last request.
        const bool ok = process_request(stream, true, closed, [](httplib::Request&) {});
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
};

// A page written as UTF-8, in the edition's charset.
std::string InEdition(const std::string& utf8Page, bool utf8)
{
    // Pages are written in UTF-8 here; the GBK edition converts each finished page once.
    return utf8 ? utf8Page : Utf8ToGb(utf8Page);
}

std::string ContentType(bool utf8)
{
    return utf8 ? "text/html; charset=utf-8" : "text/html; charset=gbk";
}

// The title is inserted unconverted; callers pass UTF-8 and convert the whole page afterwards.
std::string Head(const char* title, bool utf8)
{
    return std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
           (utf8 ? "utf-8" : "gbk") + "\"><title>" + title + " - Discuz! Board</title></head><body>";
}

// The default template's message page: the header (a guest sees the login link), then the
// message (UTF-8) in an element of class "alert_error", "alert_info" or "alert_right".
std::string MessagePage(const std::string& alertClass, const std::string& message, bool member, bool utf8,
                        const std::string& forward = "")
{
    std::string page = Head("提示信息", utf8);
    page += "<div id=\"header\"><h2><a href=\"index.php\">Discuz! Board</a></h2><div id=\"umenu\">";
    // member picks the header: control-panel and logout links for a member, register and login
    // links for a guest.
    page += member ? "<a href=\"memcp.php\">控制面板</a> <a "
                     "href=\"logging.php?action=logout&amp;formhash=x\">退出</a>"
                   : "<a href=\"register.php\">注册</a> <a href=\"logging.php?action=login\">登录</a>";
    page +=
        "</div></div><div id=\"nav\"><a href=\"index.php\">Discuz! Board</a> &raquo; 提示信息</div>"
        "<div id=\"wrap\" class=\"wrap s_clear\"><div class=\"box message\"><h1>Discuz! Board 提示信息</h1>"
        "<div class=\"" +
        alertClass + "\"><p>" + message + "</p>";
    // A forward address gives the link a success page offers; without one, the page offers the
    // back link that refusals carry.
    if (!forward.empty())
        page += "<p class=\"alert_btnleft\"><a href=\"" + forward +
                "\">如果您的浏览器没有自动跳转，请点击这里</a></p>";
    else
        page +=
            "<p class=\"alert_btnleft\"><a href=\"javascript:history.back()\">[ 点击这里返回上一页 ]</a></p>";
    // Converted as a whole, so the UTF-8 message passed in also ends up in the edition's charset.
    return InEdition(page + "</div></div></div></body></html>", utf8);
}

std::string LoginPage(bool complete, bool utf8, size_t padding)
{
    // padding puts an HTML comment of that many 'x' bytes before the form, so its fields start
    // later in the body; with padding 4096, formhash begins beyond the first 4 KB.
    std::string page = Head("会员登录", utf8) + (padding ? "<!--" + std::string(padding, 'x') + "-->" : "") +
                       "<form method=\"post\" name=\"login\" id=\"loginform\" "
                       "action=\"logging.php?action=login&amp;loginsubmit=true\">"
                       "<input type=\"hidden\" name=\"formhash\" value=\"" +
                       std::string(FakeForum::kFormHash) +
                       "\" />"
                       "<input type=\"hidden\" name=\"referer\" value=\"index.php\" />";
    // complete adds the cookietime checkbox; without it, the form has only formhash, referer,
    // username and password.
    if (complete)
        page +=
            "<input type=\"checkbox\" class=\"checkbox\" name=\"cookietime\" id=\"cookietime\" "
            "value=\"2592000\" /> 记住我的登录状态";
    page +=
        "<input type=\"text\" name=\"username\" /><input type=\"password\" name=\"password\" />"
        "<button type=\"submit\" name=\"loginsubmit\" value=\"true\">会员登录</button>"
        "</form></body></html>";
    return InEdition(page, utf8);
}

// UTF-8, whatever the edition: the poster reads either.
std::string PostPage(bool loggedIn, const std::string& formhash)
{
    // Logged in or not, the page carries the search box's formhash; only the post form has posttime.
    std::string page =
        "<html><head><meta charset=\"utf-8\"><title>发新话题 - Discuz! Board</title></head><body>"
        "<form id=\"searchform\" method=\"post\" action=\"search.php\">"
        "<input type=\"hidden\" name=\"formhash\" value=\"" +
        formhash + "\" /></form>";
    // A guest's page has only the search form's formhash and no posttime field, so a complete post
    // form can be read only after logging in.
    if (loggedIn)
        page +=
            "<form method=\"post\" id=\"postform\" "
            "action=\"post.php?action=newthread&amp;fid=2&amp;extra=&amp;topicsubmit=yes\">"
            "<input type=\"hidden\" name=\"formhash\" id=\"formhash\" value=\"" +
            formhash +
            "\" />"
            "<input type=\"hidden\" name=\"posttime\" id=\"posttime\" value=\"" +
            kPostTime +
            "\" />"
            "<input type=\"hidden\" name=\"wysiwyg\" id=\"wysiwyg\" value=\"1\" />"
            "<input type=\"text\" name=\"subject\" /><textarea name=\"message\"></textarea></form>";
    else
        page += "<p>您无权进行当前操作，请先 <a href=\"logging.php?action=login\">登录</a></p>";
    return page + "</body></html>";
}

// The subject's length as Discuz! 7.2 measures it: trim(), then dhtmlspecialchars(), which
// leaves "&#NNN;"-style entities alone, then strlen().
size_t SubjectBytes(std::string subject)
{
    // The six bytes that PHP's trim() strips; the explicit length keeps the embedded '\0' in the
    // string.
    const std::string blanks(" \t\n\r\0\x0B", 6);
    subject.erase(0, subject.find_first_not_of(blanks));
    const size_t last = subject.find_last_not_of(blanks);
    // An all-blank subject is already empty after the first erase; last is then npos, and erasing
    // from 0 leaves it empty.
    subject.erase(last == std::string::npos ? 0 : last + 1);
    std::string escaped;
    // Escapes make the subject longer: 77 plain bytes and one '<' become 77 + 4 = 81 bytes, which
    // is over 80 and refused.
    for (char c : subject)
        escaped += c == '&'   ? "&amp;"
                   : c == '"' ? "&quot;"
                   : c == '<' ? "&lt;"
                   : c == '>' ? "&gt;"
                              : std::string(1, c);
    // Undoes the escaped '&' of numeric entities, so "&#12345;" counts as 8 bytes rather than 12;
    // "&#12;" has only two digits and stays escaped. The regex is compiled once.
    static const std::regex entity("&amp;(#(\\d{3,5}|x[a-fA-F0-9]{4});)");
    return std::regex_replace(escaped, entity, "&$1").size();
}

}  // namespace

// Returns the first field with that name; an absent field gives "<missing>", which differs from a
// field sent empty and never equals kFormHash or kPostTime.
std::string FakeForum::Request::Field(const std::string& name) const
{
    for (const auto& [n, v] : fields)
        if (n == name)
            return v;
    return "<missing>";
}

// Names in the order they were sent, duplicates kept.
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
    // Form fields are decoded only for POST; a GET's query stays in target. record takes mutex_
    // itself, so each handler calls it before locking, because std::mutex cannot be locked twice.
    // It returns its own copy so the handler can read it afterwards.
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
    // Under the lock.
    auto loggedIn = [this](const Request& r) {
        // A substring test on the whole Cookie header: once ForgetSessions moves the generation
        // from 0 to 1, a client still sending the generation-0 cookie is treated as a guest.
        return r.cookie.find(std::string(kAuthCookie) + std::to_string(sessionGeneration_)) !=
               std::string::npos;
    };
    // The account is stored as 8-bit text; in the UTF-8 edition the form values arrive as UTF-8,
    // so the stored text is converted before comparing.
    auto asReceived = [this](const std::string& text8bit) { return utf8_ ? GbToUtf8(text8bit) : text8bit; };

    s.Get("/logging.php", [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        std::lock_guard lock(mutex_);
        res.set_content(LoginPage(loginPageComplete_, utf8_, loginPagePadding_), ContentType(utf8_));
    });
    s.Post("/logging.php", [this, record, asReceived](const httplib::Request& req, httplib::Response& res) {
        const Request r = record(req);
        std::lock_guard lock(mutex_);
        // The lock-out is checked before the credentials, so with strikes set to 2, two wrong
        // logins make even a correct third login get the error page; 0 turns it off.
        if (loginStrikes_ > 0 && failedLogins_ >= loginStrikes_) {
            res.set_content(
                MessagePage("alert_error", "密码错误次数过多，请 15 分钟后重新登录", false, utf8_),
                ContentType(utf8_));
            return;
        }
        // The guest formhash is required at login as well.
        const bool accepted = r.Field("formhash") == kFormHash && r.Field("username") == asReceived(user_) &&
                              r.Field("password") == asReceived(password_);
        if (accepted) {
            // The cookie carries the current generation, which loggedIn later matches.
            res.set_header("Set-Cookie", std::string(kAuthCookie) + std::to_string(sessionGeneration_) +
                                             "; path=/; httponly");
            res.set_content(
                InEdition("<p>欢迎您回来，" + GbToUtf8(user_) + "。现在将转入登录前页面。</p>", utf8_),
                ContentType(utf8_));
        } else {
            // Never reset here, not even by a later successful login.
            ++failedLogins_;
            res.set_content(
                InEdition("<p>密码错误，您可以 <a href=\"logging.php?action=login\">重新登录</a></p>", utf8_),
                ContentType(utf8_));
        }
    });
    s.Get("/post.php", [this, record, loggedIn](const httplib::Request& req, httplib::Response& res) {
        const Request r = record(req);
        std::lock_guard lock(mutex_);
        const bool member = loggedIn(r);
        // A member gets kMemberFormHash when that switch is on, otherwise the guest hash. A
        // non-empty postPageFormHash_ overrides either for members only and does not change what
        // the POST checks, so the form handed out can be stale.
        std::string formhash = member && memberFormHash_ ? kMemberFormHash : kFormHash;
        if (member && !postPageFormHash_.empty())
            formhash = postPageFormHash_;
        res.set_content(PostPage(member, formhash), "text/html; charset=utf-8");
    });
    s.Post("/post.php", [this, record, loggedIn](const httplib::Request& req, httplib::Response& res) {
        const Request r = record(req);
        // unique_lock, because the hold below waits on changed_ with it.
        std::unique_lock lock(mutex_);
        const bool member = loggedIn(r);
        // Refusals are 200 message pages whose header matches the poster's login state.
        auto refuse = [&](const std::string& utf8Message, const char* alertClass = "alert_error") {
            res.set_content(MessagePage(alertClass, utf8Message, member, utf8_), ContentType(utf8_));
        };
        // In the order newthread checks them.
        if (!member)
            return refuse("您无权进行当前操作，请先登录。");
        // Checks the hash selected by the switch, not the one the page handed out.
        if (r.Field("formhash") != (memberFormHash_ ? kMemberFormHash : kFormHash) ||
            r.Field("posttime") != kPostTime)
            return refuse("您的请求来路不正确，无法提交。");
        const std::string subject = r.Field("subject"), message = r.Field("message");
        if (subject.empty() || message.empty())
            return refuse("您没有输入标题或内容，请返回填写。");
        if (SubjectBytes(subject) > 80)
            return refuse("对不起，您的标题超过 80 个字符，请返回修改标题长度。");
        // size() counts bytes as received, so a GBK message is measured in GBK bytes and a UTF-8
        // one in UTF-8 bytes.
        if (maxMessageBytes_ > 0 && message.size() > maxMessageBytes_)
            return refuse("对不起，您的帖子超过 " + std::to_string(maxMessageBytes_) +
                          " 个字符的限制，请返回修改。");
        const auto now = std::chrono::steady_clock::now();
        // Measured only from the last accepted topic: refused posts do not restart the interval,
        // and the first topic (anyTopic_ false) is never refused for flooding.
        if (floodSeconds_ > 0 && anyTopic_ && now - lastTopic_ < std::chrono::seconds(floodSeconds_))
            return refuse("对不起，您两次发表间隔少于 " + std::to_string(floodSeconds_) + " 秒，请不要灌水！",
                          "alert_info");
        // Checked last; while set, every topic that passes the earlier checks is refused.
        if (threadTypeRequired_)
            return refuse("您没有选择主题的类别，请返回修改。");

        // Stored before the answer is chosen, so held, moderated and 404-answered topics all
        // appear in Topics().
        topics_.push_back({subject, message});
        lastTopic_ = now;
        anyTopic_ = true;
        // Wakes WaitUntilTopicHeld, then waits with the lock released until ReleaseTopics or for
        // 30 s. Neither held_ nor released_ is ever cleared, so after one release, later held
        // posts pass straight through.
        if (hold_) {
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
        }
        // Moderation takes precedence over topicAnswer_.
        if (moderation_) {
            res.set_content(
                MessagePage("alert_right", "管理员设置了对新主题进行审核，您的帖子通过审核后才会显示。", true,
                            utf8_, "forumdisplay.php?fid=2"),
                ContentType(utf8_));
            return;
        }
        // tid is the number of stored topics, so the third accepted topic links to tid=3.
        const std::string topic = "viewthread.php?tid=" + std::to_string(topics_.size()) + "&extra=page%3D1";
        switch (topicAnswer_) {
        case TopicAnswer::Page:
            res.set_content(InEdition("<p>非常感谢，您的主题已经发布</p>", utf8_), ContentType(utf8_));
            break;
        case TopicAnswer::SuccessPage:
            res.set_content(MessagePage("alert_right", "非常感谢，您的主题已经发布，现在将转入主题页。", true,
                                        utf8_, topic),
                            ContentType(utf8_));
            break;
        // A plain 302; OneAnswerStream turns httplib's "Found" phrase into "Moved Temporarily".
        case TopicAnswer::MovedTemporarily:
            res.status = 302;
            res.set_header("Location", "viewthread.php?tid=1");
            break;
        case TopicAnswer::Found:
            res.status = 302;
            // Setting the line keeps "302 Found", which the stream would otherwise rewrite; this
            // Location is absolute.
            tStatusLine = "HTTP/1.1 302 Found";
            res.set_header("Location", "http://127.0.0.1:" + std::to_string(port_) + "/" + topic);
            break;
        case TopicAnswer::SeeOther:
            res.status = 303;
            res.set_header("Location", topic);
            break;
        case TopicAnswer::RedirectElsewhere:
            res.status = 302;
            res.set_header("Location", "forumdisplay.php?fid=2");
            break;
        case TopicAnswer::UnknownPage:
            res.set_content("<html><body><div>OK</div></body></html>", "text/html");
            break;
        case TopicAnswer::NotFound:
            res.status = 404;
            res.set_content("<p>Not Found</p>", "text/html");
            break;
        }
    });

    // Binds before listening so port_ is known at once; the loop waits until the server runs, so
    // requests sent right after construction are served.
    port_ = s.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!s.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Releases any held topic first, so a handler waiting up to 30 s does not delay stop and join.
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

void FakeForum::SetMemberFormHash(bool on)
{
    std::lock_guard lock(mutex_);
    memberFormHash_ = on;
}

void FakeForum::SetPostPageFormHash(const std::string& formhash)
{
    std::lock_guard lock(mutex_);
    postPageFormHash_ = formhash;
}

void FakeForum::ForgetSessions()
{
    std::lock_guard lock(mutex_);
    ++sessionGeneration_;
}

void FakeForum::SetMaxMessageBytes(size_t bytes)
{
    std::lock_guard lock(mutex_);
    maxMessageBytes_ = bytes;
}

void FakeForum::SetFloodControl(int seconds)
{
    std::lock_guard lock(mutex_);
    floodSeconds_ = seconds;
}

void FakeForum::SetThreadTypeRequired(bool required)
{
    std::lock_guard lock(mutex_);
    threadTypeRequired_ = required;
}

void FakeForum::SetModeration(bool on)
{
    std::lock_guard lock(mutex_);
    moderation_ = on;
}

void FakeForum::SetUtf8Edition(bool on)
{
    std::lock_guard lock(mutex_);
    utf8_ = on;
}

void FakeForum::SetLoginStrikes(int failures)
{
    std::lock_guard lock(mutex_);
    loginStrikes_ = failures;
}

void FakeForum::SetLoginPagePadding(size_t bytes)
{
    std::lock_guard lock(mutex_);
    loginPagePadding_ = bytes;
}

void FakeForum::HoldTopics(bool hold)
{
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

// notify_all wakes every held handler and WaitUntilTopicHeld; released_ stays true.
void FakeForum::ReleaseTopics()
{
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

// False if no topic was held within 10 s; true at once if one was held earlier, since held_ is
// never cleared.
bool FakeForum::WaitUntilTopicHeld()
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return held_; });
}

// A copy taken under the lock, so tests can read it while handlers keep appending.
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
