// Documents and input files freed on a thread of their own, after the engine let go of them.
#include "engine/engine_state.h"

#include "engine/background_worker.h"
#include "engine/import_file.h"
#include "engine/page_stream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace engine::detail {

// The releaser: documents and input files are destroyed in the order they came, on a
// thread of its own, a moment after they were let go of (`grace`) or as soon as another
// document comes. Until then a process that ends (leave_to_process_end) need not free
// them at all. A document handed over while two are still held (one waiting, one being
// freed) makes the caller wait, so at most two documents let go of are held at once
// besides the one being made.
struct released_item {
    std::unique_ptr<document_state> document; // or
    std::unique_ptr<import_file> file;        // or
    std::shared_ptr<void> other;              // what a write or a check leaves behind
    std::chrono::steady_clock::time_point due;
};

namespace {
// What engines left to the process's end: held to the end (so a leak check finds it still
// reachable), never freed.
std::vector<released_item>& left_to_process_end()
{
    static auto* kept = new std::vector<released_item>;
    return *kept;
}

// Set by the exit handlers: an engine destroyed after it (a static one) may outlive the
// PDF library's own statics, so what it let go of is not freed then.
std::atomic<bool> process_exiting{false};
void note_process_exit()
{
    process_exiting = true;
}
} // namespace

struct releaser {
    using clock = std::chrono::steady_clock;
    using held = released_item;
    static constexpr std::chrono::milliseconds grace{500};

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<held> waiting;
    int documents = 0; // waiting or being freed
    bool stopping = false;
    std::thread thread{[this] { run(); }};

    ~releaser()
    {
        if (process_exiting)
            leave(left_to_process_end());
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    void add(std::unique_ptr<document_state> document, bool at_once)
    {
        std::unique_lock lock(mutex);
        // What waits is due now: the new document takes its place as the one held back.
        const clock::time_point now = clock::now();
        for (held& h : waiting)
            h.due = std::min(h.due, now);
        changed.notify_all();
        changed.wait(lock, [this] { return documents < 2; });
        ++documents;
        held h{std::move(document), nullptr, nullptr, at_once ? now : now + grace};
        if (at_once)
            waiting.push_front(std::move(h));
        else
            waiting.push_back(std::move(h));
        lock.unlock();
        changed.notify_all();
    }
    void add(std::unique_ptr<import_file> file, bool at_once)
    {
        {
            std::lock_guard lock(mutex);
            const clock::time_point now = clock::now();
            if (at_once)
                waiting.push_front({nullptr, std::move(file), nullptr, now});
            else
                waiting.push_back({nullptr, std::move(file), nullptr, now + grace});
        }
        changed.notify_all();
    }
    void add(std::shared_ptr<void> other, bool at_once)
    {
        {
            std::lock_guard lock(mutex);
            const clock::time_point now = clock::now();
            // What is to go at once goes before what waits for its moment.
            if (at_once)
                waiting.push_front({nullptr, nullptr, std::move(other), now});
            else
                waiting.push_back({nullptr, nullptr, std::move(other), now + grace});
        }
        changed.notify_all();
    }
    // Hands what still waits to `kept`; the one being freed is finished when the releaser
    // goes.
    void leave(std::vector<held>& kept)
    {
        std::lock_guard lock(mutex);
        for (held& h : waiting) {
            if (h.document)
                --documents;
            kept.push_back(std::move(h));
        }
        waiting.clear();
    }
    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (waiting.empty()) {
                if (stopping)
                    return; // everything handed over is freed (or left to the process's end)
                changed.wait(lock);
                continue;
            }
            if (!stopping && clock::now() < waiting.front().due) {
                // A copy: the wait reads its moment again when it wakes, and what waits may
                // be handed over to the process's end (leave) meanwhile.
                const clock::time_point due = waiting.front().due;
                changed.wait_until(lock, due);
                continue;
            }
            held h = std::move(waiting.front());
            waiting.pop_front();
            lock.unlock();
            const bool document = h.document != nullptr;
            h.document.reset();
            h.file.reset();
            h.other.reset();
            lock.lock();
            if (document)
                --documents;
            changed.notify_all();
        }
    }
};

namespace {
// The releaser of `st`, started when first wanted; null when no thread can be had.
releaser* releaser_of(engine_state& st)
{
    static std::once_flag exit_noted;
    std::call_once(exit_noted, [] { std::atexit(note_process_exit); });
    if (!st.released) {
        try {
            st.released = std::make_unique<releaser>();
        } catch (const std::system_error&) {
            return nullptr;
        }
    }
    return st.released.get();
}

constexpr std::size_t many_pages = 10000;

std::size_t pages_of(const document_state& doc)
{
    try {
        if (doc.streamed)
            return static_cast<std::size_t>(doc.streamed->pages());
        if (!doc.pdf)
            return 0;
        QPDFObjectHandle count = doc.pdf->getRoot().getKey("/Pages").getKey("/Count");
        return count.isInteger() && count.getIntValue() > 0 ? static_cast<std::size_t>(count.getIntValue()) : 0;
    } catch (...) {
        return 0;
    }
}
} // namespace

// A document or input of many pages is freed at once, not a moment later: what it holds
// (some 2 KiB a page) is about what the read-back of the file just written takes next, and
// freed beside that read-back, the one takes the memory the other gives back instead of
// adding to it. A smaller one is not worth the time of a process about to end.
bool freed_at_once(const document_state& doc)
{
    return pages_of(doc) >= many_pages;
}

bool freed_at_once(const import_file& file)
{
    return file.pages.size() >= many_pages;
}

engine_state::engine_state() = default;
engine_state::~engine_state() = default;

void engine_state::release_later(std::unique_ptr<document_state> document)
{
    if (!document)
        return;
    document->text_data.reset();
    document->media_data.reset();
    const bool at_once = freed_at_once(*document);
    if (releaser* r = releaser_of(*this))
        r->add(std::move(document), at_once);
}

void engine_state::release_later(std::unique_ptr<import_file> file)
{
    if (!file)
        return;
    const bool at_once = freed_at_once(*file);
    if (releaser* r = releaser_of(*this))
        r->add(std::move(file), at_once);
}

void engine_state::release_later(std::shared_ptr<void> other, bool at_once)
{
    if (!other)
        return;
    if (releaser* r = releaser_of(*this))
        r->add(std::move(other), at_once);
}

void engine_state::leave_to_process_end()
{
    if (!released)
        return;
    std::vector<released_item>& kept = left_to_process_end();
    const std::size_t from = kept.size();
    released->leave(kept);
    // A document's compressing thread is idle once it is written; it is ended, the rest left.
    for (std::size_t i = from; i < kept.size(); ++i)
        if (kept[i].document) {
            kept[i].document->compressing.clear();
            kept[i].document->compressing_order.clear();
            kept[i].document->compressor.reset();
        }
}

} // namespace engine::detail
