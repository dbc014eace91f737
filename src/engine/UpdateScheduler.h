#pragma once
// Unattended updates: the whole library at start-up, and again every few hours while the
// program runs. The scheduler only decides when; starting the update ("更新全部" over every
// book) and telling whether one runs are the caller's. The clock is given, so that hours can
// pass in a test at once.
#include <chrono>
#include <functional>
#include <optional>

struct UpdateSchedule {
    bool atStartup = false;
    int everyHours = 0;  // 0: off; otherwise 1 to 24

    static constexpr int kMaxHours = 24;
};

class UpdateScheduler {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `busy`: an update runs now. `start`: starts the update of the whole library.
    UpdateScheduler(Clock clock, std::function<bool()> busy, std::function<void()> start);

    // Hours out of range are clamped; the interval counts from now on.
    void SetSchedule(UpdateSchedule schedule);
    const UpdateSchedule& Schedule() const { return schedule_; }
    // The program has started: the start-up update, when asked for and nothing runs.
    void ProgramStarted();
    // Looked at now and then (say every minute): starts the update once the interval has
    // passed since the last one started. While another update runs it waits for its end.
    void Tick();
    // An update was started by other means: the interval counts from it.
    void UpdateStarted();

private:
    bool StartNow();

    Clock clock_;
    std::function<bool()> busy_;
    std::function<void()> start_;
    UpdateSchedule schedule_;
    std::chrono::steady_clock::time_point lastStart_;
    bool startupPending_ = false;
};
