#pragma once
// The forum poster's connection to its forum: one HTTP client (and so one cookie store) for as
// long as the program runs, and one worker thread on which a login or a posting run goes, so
// that the window stays responsive. Results come back as signals on the thread that owns the
// session. One job at a time.
#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tools/poster/PosterRun.h"

class ForumHttpClient;

class PosterSession : public QObject {
    Q_OBJECT
public:
    // LoginLockedOut: the forum takes no login for a while after too many failed ones.
    enum LoginResult { LoginSucceeded, LoginFailed, LoginError, LoginLockedOut };

    explicit PosterSession(QObject* parent = nullptr);
    // Stops the job in progress and waits for its thread.
    ~PosterSession() override;

    bool Busy() const { return busy_; }

    // False, and nothing started, while another job runs. The password stays in memory only.
    bool StartLogin(const std::string& loginAddress, const std::string& user, const std::string& password);
    // The run speaks the charset the last successful login found.
    bool StartRun(PosterRunSettings settings);
    // Ends the run before its next chapter and aborts the request in flight, which then fails.
    void Stop();

    // Network time-outs of the client (tests shorten them).
    void SetTimeouts(long connectSeconds, long idleSeconds);

signals:
    // `errorText` (8-bit text) says why, for LoginError, and is the forum's message for
    // LoginLockedOut.
    void LoginFinished(int result, const QByteArray& errorText);
    // One line for the log (8-bit text).
    void RunLog(const QByteArray& line);
    void RunFinished();

private:
    void Start(std::function<void()> job);
    // Calls `report` on the session's thread, unless the session is gone by then.
    void Report(std::function<void()> report);

    std::unique_ptr<ForumHttpClient> client_;
    std::thread worker_;
    std::atomic<bool> stopped_{false};
    // Written and read on the worker thread only; one job follows the other after a join.
    std::optional<ForumCharset> charset_;
    bool busy_ = false;
};
