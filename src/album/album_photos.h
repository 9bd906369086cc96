#pragma once
// The photographs of an album group, prepared ahead of the drawing: a pool of workers
// prepares them in plan order into a bounded window, and the one drawing thread takes them
// in that order. Memory stays bounded by the window, whatever the number of photos.
#include "engine/photo.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace album {

class photo_pipeline {
public:
    /// `threads` 0 prepares each photo on the drawing thread when it is taken. The photos
    /// being prepared at one time hold at most `memory_budget` bytes between them (one
    /// larger photo alone is let through).
    photo_pipeline(std::vector<engine::photo_request> requests, int threads, std::function<bool()> cancelled,
                   std::size_t memory_budget = default_budget);

    // About twenty 24-megapixel JPEGs under way at once (each decoded at 8 bits a sample, at
    // the scale its target needs); with the rest of a run, under 1 GiB.
    static constexpr std::size_t default_budget = std::size_t{800} << 20;
    ~photo_pipeline();
    photo_pipeline(const photo_pipeline&) = delete;
    photo_pipeline& operator=(const photo_pipeline&) = delete;

    /// The next photo in plan order; waits for it. After a cancel: a failed photo.
    engine::prepared_photo next();

    /// Workers a run gets: one per core the process may use (the drawing thread beside them
    /// mostly waits), at least 1.
    static int default_threads();

private:
    void work();
    bool cancelled() const { return cancelled_ && cancelled_(); }

    std::vector<engine::photo_request> requests_;
    std::function<bool()> cancelled_;
    std::size_t depth_;       // how far ahead of the drawing the workers may go
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::map<std::size_t, engine::prepared_photo> done_;
    std::size_t taken_ = 0;    // next request a worker takes
    std::size_t consumed_ = 0; // next photo the drawing takes
    std::size_t budget_;
    std::size_t in_use_ = 0;   // memory the preparations under way hold
    std::condition_variable memory_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace album
