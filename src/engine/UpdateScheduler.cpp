/*
 * Decides when to call `start_`. ProgramStarted may start the start-up update. Tick either retries
 * a start-up update that met a running one, or starts once everyHours have passed since
 * `lastStart_`. Every start made here, and every UpdateStarted, resets `lastStart_`.
 */
#include "engine/UpdateScheduler.h"

#include <algorithm>

// `clock_` is declared before `lastStart_`, so it is set when `lastStart_` reads it; the interval
// first counts from construction.
UpdateScheduler::UpdateScheduler(Clock clock, std::function<bool()> busy, std::function<void()> start)
    : clock_(std::move(clock)), busy_(std::move(busy)), start_(std::move(start)), lastStart_(clock_())
{}

void UpdateScheduler::SetSchedule(UpdateSchedule schedule)
{
    if (schedule.everyHours < 0)
        schedule.everyHours = 0;
    schedule.everyHours = std::min(schedule.everyHours, UpdateSchedule::kMaxHours);
    // Only a changed interval restarts the count: setting 3 hours again keeps the time already
    // elapsed.
    if (schedule.everyHours != schedule_.everyHours)
        lastStart_ = clock_();
    schedule_ = schedule;
}

void UpdateScheduler::ProgramStarted()
{
    lastStart_ = clock_();
    if (schedule_.atStartup)
        startupPending_ = !StartNow();
}

void UpdateScheduler::Tick()
{
    // A start-up update that met a running one follows it.
    if (startupPending_) {
        // While the start-up update is pending, the interval is not looked at.
        startupPending_ = !StartNow();
        return;
    }
    if (schedule_.everyHours <= 0)
        return;
    // With everyHours 3, the update starts at the first Tick at least 3 hours after `lastStart_`;
    // when busy, StartNow leaves `lastStart_` alone, so each later Tick tries again.
    if (clock_() - lastStart_ >= std::chrono::hours(schedule_.everyHours))
        StartNow();
}

void UpdateScheduler::UpdateStarted()
{
    lastStart_ = clock_();
}

bool UpdateScheduler::StartNow()
{
    if (busy_())
        return false;
    lastStart_ = clock_();
    start_();
    return true;
}
