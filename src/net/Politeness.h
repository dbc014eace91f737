#pragma once
// Being a polite client: a pause between two requests to the same host, and patience with a
// site that says it is busy. Window-free and clock-free: the waits go through a WaitClock, so
// that the rules can be checked on a clock of the test's own.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

struct HttpResponse;

using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

// Ends waits from any thread. Once stopped it stays so until Reset().
class StopSignal {
public:
    void Stop();
    void Reset();
    bool Stopped() const;
    // Waits until `until` (steady clock) or a stop; true when the wait ran its whole time.
    bool WaitUntil(SteadyTime until);

private:
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool stopped_ = false;
};

class WaitClock {
public:
    virtual ~WaitClock() = default;
    virtual SteadyTime Now() const = 0;
    // For "Retry-After" given as a date.
    virtual WallTime WallNow() const = 0;
    // Waits until `until` unless `stop` ends the wait first; true when it ran its whole time.
    virtual bool WaitUntil(SteadyTime until, StopSignal& stop) = 0;
};

// The machine's clocks.
class RealClock : public WaitClock {
public:
    SteadyTime Now() const override;
    WallTime WallNow() const override;
    bool WaitUntil(SteadyTime until, StopSignal& stop) override;
};

// The end of the last request to each host, shared by every download of an engine, so that
// the pause holds across the workers that come and go. Thread-safe.
class HostPacer {
public:
    // When a request to `host` may start: `interval` after the end of the last request to it;
    // at once for a host not asked yet, or with no interval.
    SteadyTime NextStart(const std::string& host, std::chrono::milliseconds interval) const;
    void RequestEnded(const std::string& host, SteadyTime at);

private:
    mutable std::mutex mutex_;
    std::map<std::string, SteadyTime> lastEnd_;
};

// The wait a "Retry-After" value asks for (whole seconds, or an HTTP date), none for a value
// that is neither; a date in the past asks for no wait.
std::optional<std::chrono::milliseconds> ParseRetryAfter(const std::string& value, WallTime now);

// When to try again after a failed try, and how often.
struct RetryPolicy {
    int maxTries = 3;
    // The waits before the second and the third try, when the site names none.
    std::chrono::milliseconds firstDelay{2000};
    std::chrono::milliseconds secondDelay{4000};
    // The longest wait a "Retry-After" gets.
    std::chrono::milliseconds maxRetryAfter{std::chrono::minutes(5)};

    // Worth another try: 429 and 503 answers, broken connections, time-outs (but not the
    // deadline: that is the longest the user waits for one download). A POST is tried again
    // only after 429 or 503, where the site did nothing with it.
    static bool IsRetryable(const HttpResponse& response, bool post);
    // The wait before the try after try number `tries` (1 for the first) ended in `response`,
    // or none when there is to be no other try.
    std::optional<std::chrono::milliseconds> NextDelay(const HttpResponse& response, int tries, bool post,
                                                       WallTime now) const;
};
