/*
 * One thread, started with the object, takes tasks off the front of a queue guarded by a mutex and
 * runs them in the order they were added. Destroying the object lets the task in progress finish
 * and drops the others, whose futures from add() then report a broken promise.
 */
#pragma once
// A thread that runs tasks one after another (a document's compression of finished pages).
#include "engine/engine_state.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace engine::detail {

struct background_worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<void()>> tasks;
    bool stopping = false;
    // Declared last, since run() uses the mutex, the condition and the queue at once and they must
    // be constructed before it starts.
    std::thread thread{[this] { run(); }};

    ~background_worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }
    std::future<packed_content> add(std::packaged_task<packed_content()> task)
    {
        auto done = task.get_future();
        // What the inner task returns or throws reaches `done`; the wrapper only gives it the
        // queue's type.
        run_later(std::packaged_task<void()>([task = std::move(task)]() mutable { task(); }));
        return done;
    }
    void run_later(std::packaged_task<void()> task)
    {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }
    void run()
    {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (stopping)
                    return; // what was not begun is dropped with the document
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // Run with the mutex released, so that others can add tasks meanwhile.
            task();
        }
    }
};

} // namespace engine::detail
