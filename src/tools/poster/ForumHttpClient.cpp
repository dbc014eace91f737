#include "tools/poster/ForumHttpClient.h"

#include <curl/curl.h>

#include <strings.h>

#include <cstring>
#include <memory>

#include "toolkit/CurlGlobal.h"
#include "toolkit/TextCodec.h"

namespace {

struct Transfer {
    ForumAnswer answer;
    std::int64_t maxBytes = 0;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    if (static_cast<std::int64_t>(transfer.answer.body.size() + bytes) > transfer.maxBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.answer.body.append(data, bytes);
    return bytes;
}

bool HeaderNamed(const std::string& line, const char* name, std::string& value)
{
    const size_t length = std::strlen(name);
    if (line.size() <= length || line[length] != ':' || strncasecmp(line.c_str(), name, length) != 0)
        return false;
    const size_t from = line.find_first_not_of(" \t", length + 1);
    value = from == std::string::npos ? std::string() : line.substr(from);
    return true;
}

// The status line as the server wrote it, without its line end, and the headers the poster
// reads; a later answer (after "100 Continue") replaces an earlier one.
size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    ForumAnswer& answer = static_cast<Transfer*>(context)->answer;
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        answer.statusLine = line;
        answer.location.clear();
        answer.contentType.clear();
    } else {
        std::string value;
        if (HeaderNamed(line, "Location", value))
            answer.location = value;
        else if (HeaderNamed(line, "Content-Type", value))
            answer.contentType = value;
    }
    return size * count;
}

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Headers = std::unique_ptr<curl_slist, SlistFree>;

Headers MakeHeaders(bool form)
{
    curl_slist* list = curl_slist_append(nullptr, "Accept: text/html, */*");
    // A long chapter would otherwise wait for "100 Continue" first.
    list = curl_slist_append(list, "Expect:");
    if (form)
        list = curl_slist_append(list, "Content-Type: application/x-www-form-urlencoded");
    return Headers(list);
}

CURL* Easy(void* handle)
{
    return static_cast<CURL*>(handle);
}

CURLM* Multi(void* handle)
{
    return static_cast<CURLM*>(handle);
}

} // namespace

std::string ForumAbortedText()
{
    return Utf8ToGb("连接已断开");
}

ForumHttpClient::ForumHttpClient()
{
    InitCurlOnce();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!easy_ || !multi_) {
        curl_easy_cleanup(Easy(easy_));
        curl_multi_cleanup(Multi(multi_));
        throw ForumHttpError("libcurl cannot be initialised");
    }
    // The cookie engine, in memory only: nothing is read from or written to a file.
    curl_easy_setopt(Easy(easy_), CURLOPT_COOKIEFILE, "");
}

ForumHttpClient::~ForumHttpClient()
{
    curl_easy_cleanup(Easy(easy_));
    curl_multi_cleanup(Multi(multi_));
}

std::string SucceededBody(ForumAnswer answer)
{
    if (!answer.Succeeded())
        throw ForumHttpError(answer.statusLine.empty() ? "HTTP " + std::to_string(answer.status) : answer.statusLine);
    return std::move(answer.body);
}

std::string ForumHttpClient::Get(const std::string& address)
{
    return SucceededBody(Fetch(address));
}

std::string ForumHttpClient::Post(const std::string& address, const std::vector<FormField>& fields)
{
    return SucceededBody(Send(address, fields));
}

ForumAnswer ForumHttpClient::Fetch(const std::string& address)
{
    return Perform(address, nullptr);
}

ForumAnswer ForumHttpClient::Send(const std::string& address, const std::vector<FormField>& fields)
{
    const std::string body = EncodeFormBody(fields);
    return Perform(address, &body);
}

void ForumHttpClient::ClearCookies()
{
    curl_easy_setopt(Easy(easy_), CURLOPT_COOKIELIST, "ALL");
}

void ForumHttpClient::Abort()
{
    aborted_ = true;
    curl_multi_wakeup(Multi(multi_));
}

void ForumHttpClient::ResetAbort()
{
    aborted_ = false;
}

void ForumHttpClient::SetTimeouts(long connectSeconds, long idleSeconds)
{
    connectSeconds_ = connectSeconds;
    idleSeconds_ = idleSeconds;
}

ForumAnswer ForumHttpClient::Perform(const std::string& address, const std::string* formBody)
{
    if (aborted_)
        throw ForumHttpError(ForumAbortedText());

    CURL* easy = Easy(easy_);
    Transfer transfer;
    transfer.maxBytes = maxAnswerBytes_;
    char error[CURL_ERROR_SIZE] = {};
    const Headers headers = MakeHeaders(formBody != nullptr);

    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    if (formBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formBody->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, formBody->c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // An address typed into the window, or a redirect, must never make the poster read a local
    // file or talk another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswerBytes_));
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // no proxy, not even one from the environment
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectSeconds_);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, idleSeconds_);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);

    CURLM* multi = Multi(multi_);
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool stopped = false;
    for (;;) {
        if (aborted_) {
            stopped = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int queued = 0;
            const CURLMsg* message = curl_multi_info_read(multi, &queued);
            result = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    // The handle keeps no pointer into this frame.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);

    if (stopped)
        throw ForumHttpError(ForumAbortedText());
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw ForumHttpError(Utf8ToGb("论坛的回答超过 ") + std::to_string(maxAnswerBytes_) + Utf8ToGb(" 字节, 已放弃"));
    if (result != CURLE_OK)
        throw ForumHttpError(error[0] ? std::string(error) : std::string(curl_easy_strerror(result)));
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer.answer.status);
    return std::move(transfer.answer);
}
