/*
 * Renders PDF pages on worker threads and words the warnings a viewer gives about repaired files
 * or partly drawn pages. show() answers from a small cache or queues the page and its neighbours;
 * a thread in work() takes a job, renders it with the mutex released, then caches the picture and
 * passes it to the ready callback if the window still waits for it. Queue, busy list, cache and
 * awaited page share one mutex, and the methods ending in _locked expect the caller to hold it. A
 * generation number raised by set_file() lets work() drop pictures of an earlier file.
 */
#include "pdftools/page_view_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render.h"

namespace pdftools {

namespace {

// The raster's pixels become the image's without a copy: the image frees them.
QImage to_image(engine::raster&& r)
{
    // The vector goes to the heap because QImage only borrows the bytes: its cleanup function
    // deletes the vector when the last image sharing them goes. The row length must be given, as
    // QImage otherwise expects rows padded to four bytes (5 pixels take 15 bytes here, not 16).
    auto* pixels = new std::vector<std::uint8_t>(std::move(r.pixels));
    return QImage(
        pixels->data(), r.width, r.height, r.width * 3, QImage::Format_RGB888,
        [](void* kept) { delete static_cast<std::vector<std::uint8_t>*>(kept); }, pixels);
}

bool same_dpi(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

QString repair_notice::text(const QString& file_name)
{
    return "WARNING : " + file_name +
           " was damaged and has been repaired: parts of it may be missing from what is shown.";
}

QString repair_notice::in_part_text(const QString& file_name, int page, const QString& reason)
{
    return "WARNING : page " + QString::number(page) + " of " + file_name +
           " is shown without what could not be drawn: " + reason + ".";
}

void repair_notice::opened(const QString& file_name, bool repaired)
{
    name_ = file_name;
    repaired_ = repaired;
    // told_ starts as true, so take() gives no repair warning until a file has been opened; each
    // opening allows every warning once more.
    told_ = false;
    in_part_told_.clear();
}

QString repair_notice::take(const page_picture& picture)
{
    QString told;
    if (!told_ && (repaired_ || picture.repaired)) {
        told_ = true;
        told = text(name_);
    }
    // insert().second is true only the first time a page is added, so turning back to it stays
    // quiet. Both warnings can fall due on one picture and are then joined by a line break.
    if (!name_.isEmpty() && !picture.in_part.isEmpty() && in_part_told_.insert(picture.page).second)
        told += (told.isEmpty() ? QString() : QStringLiteral("\n")) + in_part_text(name_, picture.page, picture.in_part);
    return told;
}

page_view_queue::page_view_queue(ready_fn ready, std::size_t cache_pages, int workers)
    : ready_(std::move(ready)), cache_pages_(std::max<std::size_t>(1, cache_pages))
{
    for (int i = 0; i < std::max(1, workers); ++i)
        workers_.emplace_back([this] { work(); });
}

page_view_queue::~page_view_queue()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a worker between testing its condition and falling asleep cannot
        // miss it. A render under way is finished before join() returns.
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void page_view_queue::set_file(const std::filesystem::path& pdf, int page_count)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    file_ = pdf;
    page_count_ = page_count;
    ++generation_;
    jobs_.clear();
    cache_.clear();
    wanted_ = {};
}

bool page_view_queue::cached_locked(int page, double dpi, page_picture* out)
{
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        // Matched on the resolution asked for, not the one drawn at: a page reduced to fit the
        // pixel cap would otherwise never be found again.
        if (it->page == page && same_dpi(it->requested_dpi, dpi)) {
            cache_.splice(cache_.begin(), cache_, it);
            if (out)
                *out = cache_.front();
            return true;
        }
    }
    return false;
}

bool page_view_queue::busy_locked(int page, double dpi) const
{
    return std::any_of(busy_.begin(), busy_.end(),
                       [&](const job& j) { return j.page == page && same_dpi(j.dpi, dpi); });
}

bool page_view_queue::wanted_locked(int page, double dpi) const
{
    return wanted_.page == page && same_dpi(wanted_.dpi, dpi);
}

void page_view_queue::keep_locked(const page_picture& picture)
{
    // Failed renders have no image and are not kept, so asking for the page again tries again.
    if (picture.image.isNull() || cached_locked(picture.page, picture.requested_dpi, nullptr))
        return;
    cache_.push_front(picture);
    while (cache_.size() > cache_pages_)
        cache_.pop_back();
}

std::optional<page_picture> page_view_queue::show(int page, double dpi)
{
    std::optional<page_picture> hit;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Whatever was waiting was asked for before this page: the user has moved on.
        jobs_.clear();
        page_picture picture;
        if (cached_locked(page, dpi, &picture)) {
            hit = picture;
            // Nothing is awaited any more, so a picture from an earlier request that finishes
            // later is not handed over.
            wanted_ = {};
        } else {
            wanted_ = {page, dpi};
            if (!busy_locked(page, dpi))
                jobs_.push_back({page, dpi});
        }
        // Ahead of need: the next pages first (paging forward is the common way), then
        // the one before.
        for (int next : {page + 1, page + 2, page - 1})
            if (next >= 1 && next <= page_count_ && !busy_locked(next, dpi) && !cached_locked(next, dpi, nullptr))
                jobs_.push_back({next, dpi});
        // The neighbour checks above move each cached neighbour to the front, so without this the
        // shown page could be evicted before them.
        if (hit)
            cached_locked(page, dpi, nullptr); // keep the shown page the most recent
    }
    wake_.notify_all();
    return hit;
}

int page_view_queue::rendered_pages() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return rendered_;
}

void page_view_queue::work()
{
    engine::page_renderer renderer;
    // Generations count up from 0, so -1 makes the first job open the file.
    int open_generation = -1;
    std::string open_error;
    for (;;) {
        job next;
        std::filesystem::path file;
        int generation = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_)
                return;
            next = jobs_.front();
            jobs_.pop_front();
            if (busy_locked(next.page, next.dpi) || cached_locked(next.page, next.dpi, nullptr))
                continue;
            busy_.push_back(next);
            // Path and generation are copied under one lock so that they belong together while the
            // render runs without it.
            file = file_;
            generation = generation_;
        }
        if (generation != open_generation) {
            open_error.clear();
            if (!renderer.open(file))
                open_error = renderer.last_error();
            // Recorded after a failed open too: the file is not opened again for each page, and
            // open_error goes into every picture until the file changes.
            open_generation = generation;
        }
        page_picture picture;
        picture.page = next.page;
        picture.requested_dpi = next.dpi;
        picture.dpi = next.dpi;
        if (!open_error.empty()) {
            picture.error = QString::fromStdString(open_error);
        } else if (!renderer.show_whole_crop_box(next.page)) {
            picture.error = QString::fromStdString(renderer.last_error());
        } else if (auto r = renderer.render_within(next.page, next.dpi, view_pixel_cap, &picture.dpi)) {
            picture.image = to_image(std::move(*r));
            picture.in_part = QString::fromStdString(renderer.drawn_in_part());
        } else {
            picture.error = QString::fromStdString(renderer.last_error());
        }
        picture.repaired = renderer.repaired();
        bool deliver = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The job leaves the busy list before the generation test, or a dropped picture would
            // leave its page marked busy for good.
            busy_.erase(std::find_if(busy_.begin(), busy_.end(),
                                     [&](const job& j) { return j.page == next.page && same_dpi(j.dpi, next.dpi); }));
            if (generation != generation_)
                continue; // another file was chosen meanwhile
            ++rendered_;
            keep_locked(picture);
            deliver = wanted_locked(next.page, next.dpi);
            if (deliver)
                wanted_ = {};
        }
        // Called with the mutex released, since a callback that came back into show() would
        // otherwise lock it twice. Failed pictures are delivered too, with their error text.
        if (deliver)
            ready_(picture);
    }
}

} // namespace pdftools
