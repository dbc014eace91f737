/*
 * Runs logins and posting runs one at a time on a worker thread that shares the session's single
 * ForumHttpClient. Start joins the previous thread, clears the stop flag and the client's abort,
 * reloads the proxy and launches the job. Each job ends by queuing a report that clears busy_ and
 * emits its signal on the session's thread, so busy_ is set and cleared only there. Stop sets the
 * flag and aborts the request in flight.
 */
#include "tools/poster/PosterSession.h"

#include <QMetaObject>

#include <exception>

#include "net/ProxySettings.h"
#include "toolkit/AppDir.h"
#include "toolkit/IniFile.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/poster/ForumDiscuz.h"
#include "tools/poster/ForumHttpClient.h"

namespace {

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PosterSession::PosterSession(QObject* parent) : QObject(parent), client_(std::make_unique<ForumHttpClient>())
{}

PosterSession::~PosterSession()
{
    // The stop flag and the abort make the job end quickly, so the join below does not sit through
    // a posting interval or a network time-out.
    Stop();
    if (worker_.joinable())
        worker_.join();
}

void PosterSession::SetTimeouts(long connectSeconds, long idleSeconds)
{
    client_->SetTimeouts(connectSeconds, idleSeconds);
}

void PosterSession::Start(std::function<void()> job)
{
    // The previous job has reported its end; its thread is at most returning.
    if (worker_.joinable())
        worker_.join();
    stopped_ = false;
    // Otherwise the abort left behind by an earlier Stop would fail every request of the new job.
    client_->ResetAbort();
    // A proxy the user has just set applies to the next run.
    client_->SetProxy(LoadProxySettings(TIniFile(AppDir() + "sysset.ini")));
    worker_ = std::thread(std::move(job));  // raises std::system_error when no thread can be had
    busy_ = true;
}

void PosterSession::Report(std::function<void()> report)
{
    // Called from the worker thread; queued, the lambda runs in the event loop of the thread that
    // this object lives in.
    QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
}

bool PosterSession::StartLogin(const std::string& loginAddress, const std::string& user,
                               const std::string& password)
{
    if (busy_)
        return false;
    Start([this, loginAddress, user, password] {
        int result = LoginError;
        std::string error;
        // A login that fails or raises leaves no charset, so the next run keeps the charset in its
        // own settings.
        charset_.reset();
        try {
            TDxHtmlParser html;
            DiscuzLoginDetails details;
            switch (DiscuzLogin(*client_, html, loginAddress, user, password, &details)) {
            case DiscuzLoginOutcome::Succeeded:
                result = LoginSucceeded;
                charset_ = details.charset;
                break;
            case DiscuzLoginOutcome::Failed: result = LoginFailed; break;
            case DiscuzLoginOutcome::LockedOut:
                result = LoginLockedOut;
                error = details.message;
                break;
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        Report([this, result, error] {
            busy_ = false;
            emit LoginFinished(result, Bytes(error));
        });
    });
    return true;
}

bool PosterSession::StartRun(PosterRunSettings settings)
{
    if (busy_)
        return false;
    Start([this, settings = std::move(settings)]() mutable {
        if (charset_)
            settings.charset = *charset_;
        try {
            RunPoster(*client_, settings, stopped_, [this](const std::string& line) {
                Report([this, line] { emit RunLog(Bytes(line)); });
            });
        } catch (const std::exception& e) {
            const std::string error = e.what();
            Report([this, error] { emit RunLog(Bytes(error)); });
        }
        Report([this] {
            busy_ = false;
            emit RunFinished();
        });
    });
    return true;
}

void PosterSession::Stop()
{
    stopped_ = true;
    client_->Abort();
}
