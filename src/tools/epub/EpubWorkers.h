#pragma once
// A few threads for the export's heavy steps (parsing the stored pages, compressing the
// chapters), so that a long book is written in a fraction of the time and the window stays
// responsive. The jobs touch nothing shared: each has its own HTML document and text.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

class EpubWorkers {
public:
    // One thread per processor, at least one and at most four.
    EpubWorkers();
    // Jobs not started are dropped (their futures report a broken promise); running ones end.
    ~EpubWorkers();
    EpubWorkers(const EpubWorkers&) = delete;
    EpubWorkers& operator=(const EpubWorkers&) = delete;

    // The job's result, or the exception it raised, comes through the future.
    template <class Job>
    std::future<std::invoke_result_t<Job>> Run(Job job)
    {
        auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Job>()>>(std::move(job));
        auto result = task->get_future();
        Post([task] { (*task)(); });
        return result;
    }

private:
    void Post(std::function<void()> job);
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
