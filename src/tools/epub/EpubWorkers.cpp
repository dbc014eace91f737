/*
 * A fixed pool of threads that share one first-in, first-out queue guarded by mutex_. Post appends
 * a job and wakes one thread, and each thread runs Work. The destructor sets stopping_, takes the
 * queue, wakes every thread and joins them.
 */
#include "tools/epub/EpubWorkers.h"

#include <algorithm>

EpubWorkers::EpubWorkers()
{
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned i = 0; i < count; ++i)
        threads_.emplace_back([this] { Work(); });
}

EpubWorkers::~EpubWorkers()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Jobs not yet started are moved out under the lock and destroyed only when the destructor
        // ends, after every thread has been joined.
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void EpubWorkers::Post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void EpubWorkers::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Once stopping_ is set, a thread returns even if jobs were queued, because the
            // destructor has already taken them.
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();  // a packaged task: what it raises goes to its future
    }
}
