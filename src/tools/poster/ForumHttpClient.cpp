/*
 * Wraps HttpTransport for the forum poster. One transport is built with fixed settings that turn
 * off redirect following and compression. Before each request runs, the client's current timeouts,
 * answer size limit and page deadline are written into it. Fetch and Send return every HTTP answer
 * as a ForumAnswer, error statuses included. Get and Post pass it through SucceededBody, which
 * throws ForumHttpError on an error status. Every transport failure other than an error status
 * becomes a ForumHttpError.
 */
#include "tools/poster/ForumHttpClient.h"

#include <chrono>

#include "net/HttpTransport.h"
#include "toolkit/TextCodec.h"

namespace {

HttpSettings ForumSettings()
{
    HttpSettings settings;
    settings.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    settings.headers = {"Accept: text/html, */*"};
    // The poster judges every answer itself, redirects included.
    settings.followRedirects = false;
    settings.compressed = false;
    return settings;
}

}  // namespace

std::string ForumAbortedText()
{
    return Utf8ToGb("连接已断开");
}

ForumHttpClient::ForumHttpClient()
{
    // Errors from building the transport are raised again as ForumHttpError, so callers catch one
    // type.
    try {
        transport_ = std::make_unique<HttpTransport>(ForumSettings(), nullptr, true);
    } catch (const std::exception& e) {
        throw ForumHttpError(e.what());
    }
}

ForumHttpClient::~ForumHttpClient() = default;

std::string SucceededBody(ForumAnswer answer)
{
    if (!answer.Succeeded())
        throw ForumHttpError(answer.statusLine.empty() ? "HTTP " + std::to_string(answer.status)
                                                       : answer.statusLine);
    // The answer is taken by value, so its body can be moved out.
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
    transport_->ClearCookies();
}

void ForumHttpClient::Abort()
{
    transport_->Abort();
}

void ForumHttpClient::ResetAbort()
{
    transport_->ResetAbort();
}

// The values are only stored here. They take effect when Perform writes them into the transport's
// settings at the next request.
void ForumHttpClient::SetTimeouts(long connectSeconds, long idleSeconds)
{
    connectSeconds_ = connectSeconds;
    idleSeconds_ = idleSeconds;
}

void ForumHttpClient::SetProxy(const ProxySettings& proxy)
{
    // The proxy goes into the transport's settings at once, unlike the timeouts.
    transport_->Settings().proxy = proxy;
}

ForumAnswer ForumHttpClient::Perform(const std::string& address, const std::string* formBody)
{
    HttpSettings& settings = transport_->Settings();
    settings.connectTimeout = std::chrono::seconds(connectSeconds_);
    settings.idleTimeout = std::chrono::seconds(idleSeconds_);
    settings.maxBodyBytes = maxAnswerBytes_;
    settings.deadline = kPageDeadline;

    HttpRequest request;
    request.url = address;
    // Only Send passes a body, and Fetch leaves postBody empty.
    if (formBody)
        request.postBody = *formBody;
    HttpResponse response = transport_->Perform(request);
    switch (response.failure) {
    case HttpFailure::None:
    // An error status is not a failure here. The answer is returned so that the caller can judge
    // it.
    case HttpFailure::Status: break;
    case HttpFailure::Aborted: throw ForumHttpError(ForumAbortedText());
    case HttpFailure::TooLarge:
        // The text names the limit in bytes, as set in maxAnswerBytes_.
        throw ForumHttpError(Utf8ToGb("论坛的回答超过 ") + std::to_string(maxAnswerBytes_) +
                             Utf8ToGb(" 字节, 已放弃"));
    default:
        // The library's own words too: they tell a forum's administrator more.
        throw ForumHttpError(response.detail.empty() ? response.error
                                                     : response.error + " (" + response.detail + ")");
    }
    ForumAnswer answer;
    answer.status = response.status;
    answer.statusLine = std::move(response.statusLine);
    // JudgeTopicAnswer reads the Location header to judge redirects, and ForumCharsetOf reads
    // Content-Type.
    answer.location = response.Header("Location");
    answer.contentType = response.Header("Content-Type");
    answer.body = std::move(response.body);
    return answer;
}
