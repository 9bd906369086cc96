/*
 * Spreads the preparation of photos over worker threads and hands the results back in request
 * order. A worker claims the next index in work(), prepares that request without holding the lock
 * and files the result in done_ under its index; next() collects the results one by one. The
 * window between taken_ and consumed_ holds fast workers back, while the acquire and release hooks
 * limit the bytes in use. One mutex guards these counters and the map. Without workers, next()
 * does the preparation itself.
 */
#include "album/album_photos.h"

#include "engine/cores.h"

#include <algorithm>
#include <chrono>

namespace album {

photo_pipeline::photo_pipeline(std::vector<engine::photo_request> requests, int threads,
                               std::function<bool()> cancelled, std::size_t memory_budget)
    : requests_(std::move(requests)), cancelled_(std::move(cancelled)),
      depth_(static_cast<std::size_t>(std::max(1, threads)) * 2), budget_(memory_budget)
{
    for (auto& r : requests_) {
        // Blocks a preparation until its bytes fit. With a budget of 800 and 600 in use, a request
        // for 300 waits for a release; when nothing is in use it passes whatever its size, or it
        // would wait forever.
        r.acquire = [this](std::size_t bytes) {
            std::unique_lock<std::mutex> lock(mutex_);
            memory_.wait(lock, [&] { return in_use_ == 0 || in_use_ + bytes <= budget_; });
            in_use_ += bytes;
        };
        r.release = [this](std::size_t bytes) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                in_use_ -= bytes;
            }
            memory_.notify_all();
        };
    }
    // Each preparation uses one core; the pool gives the parallelism.
    engine::set_picture_threads(1);
    // No more workers than requests. Zero threads or an empty list leaves workers_ empty, which
    // next() takes as the sign to prepare photos itself.
    const int count = std::min<int>(threads, static_cast<int>(requests_.size()));
    for (int i = 0; i < count; ++i)
        workers_.emplace_back([this] { work(); });
}

photo_pipeline::~photo_pipeline()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a worker about to sleep on room_ cannot miss it. The joins
        // let preparations under way end before the members they use are destroyed.
        stopping_ = true;
    }
    room_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

int photo_pipeline::default_threads()
{
    // The drawing thread mostly waits for the next photo and places it (its bytes are spooled
    // as they are): it takes no CPU of its own worth leaving idle.
    return std::max(1, engine::usable_cores());
}

void photo_pipeline::work()
{
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // With a depth of 8 and 3 photos consumed, index 10 may be taken but index 11 waits.
            room_.wait(lock, [this] {
                return stopping_ || taken_ >= requests_.size() || taken_ < consumed_ + depth_;
            });
            if (stopping_ || taken_ >= requests_.size())
                return;
            index = taken_++;
        }
        engine::prepared_photo photo;
        // Called from several workers at once, without the lock, so the callback must allow that.
        // A cancelled index still gets an entry in done_.
        if (cancelled())
            photo.error = "cancelled";
        else
            photo = engine::prepare_photo(requests_[index]);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.emplace(index, std::move(photo));
        }
        ready_.notify_all();
    }
}

engine::prepared_photo photo_pipeline::next()
{
    if (workers_.empty()) {
        if (consumed_ >= requests_.size() || cancelled()) {
            engine::prepared_photo none;
            none.error = "cancelled";
            return none;
        }
        return engine::prepare_photo(requests_[consumed_++]);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Photos may finish out of order: index 5 stays in the map until index 4 has been taken.
        if (auto it = done_.find(consumed_); it != done_.end()) {
            engine::prepared_photo photo = std::move(it->second);
            done_.erase(it);
            ++consumed_;
            lock.unlock();
            room_.notify_all();
            return photo;
        }
        if (consumed_ >= requests_.size()) {
            engine::prepared_photo none;
            none.error = "no photo is left to take";
            return none;
        }
        // A cancel while waiting: the workers finish what they hold and stop taking more.
        ready_.wait_for(lock, std::chrono::milliseconds(50));
        // Nothing signals ready_ on a cancel, hence the timed wait before this check. A photo
        // finished meanwhile is still delivered by the next turn of the loop.
        if (cancelled() && done_.find(consumed_) == done_.end()) {
            engine::prepared_photo none;
            none.error = "cancelled";
            return none;
        }
    }
}

} // namespace album
