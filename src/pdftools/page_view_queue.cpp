#include "pdftools/page_view_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render.h"

namespace pdftools {

namespace {

QImage to_image(const engine::raster& r)
{
    QImage image(r.width, r.height, QImage::Format_RGB888);
    const std::size_t row_bytes = static_cast<std::size_t>(r.width) * 3;
    for (int y = 0; y < r.height; ++y)
        std::memcpy(image.scanLine(y), r.at(0, y), row_bytes);
    return image;
}

bool same_dpi(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

double capped_dpi(double width, double height, double dpi, double cap)
{
    const double pixels = (dpi / 72.0 * width) * (dpi / 72.0 * height);
    if (!(pixels > cap))
        return dpi;
    // Truncating the pixel counts only makes the picture smaller, so this stays under the cap.
    return dpi * std::sqrt(cap / pixels);
}

page_view_queue::page_view_queue(ready_fn ready, std::size_t cache_pages)
    : ready_(std::move(ready)), cache_pages_(std::max<std::size_t>(1, cache_pages))
{
    worker_ = std::thread([this] { work(); });
}

page_view_queue::~page_view_queue()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void page_view_queue::set_file(const std::filesystem::path& pdf, int page_count)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    file_ = pdf;
    page_count_ = page_count;
    ++generation_;
    jobs_.clear();
    cache_.clear();
}

bool page_view_queue::cached_locked(int page, double dpi, page_picture* out)
{
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->page == page && same_dpi(it->requested_dpi, dpi)) {
            cache_.splice(cache_.begin(), cache_, it);
            if (out)
                *out = cache_.front();
            return true;
        }
    }
    return false;
}

void page_view_queue::keep_locked(const page_picture& picture)
{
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
        if (cached_locked(page, dpi, &picture))
            hit = picture;
        else
            jobs_.push_back({page, dpi, true});
        // Ahead of need: the next page first (paging forward is the common way), then
        // the one before.
        for (int next : {page + 1, page - 1})
            if (next >= 1 && next <= page_count_ && !cached_locked(next, dpi, nullptr))
                jobs_.push_back({next, dpi, false});
        if (hit)
            cached_locked(page, dpi, nullptr); // keep the shown page the most recent
    }
    wake_.notify_one();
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
            page_picture done;
            if (cached_locked(next.page, next.dpi, &done)) {
                // Rendered ahead while the window asked for it.
                if (next.shown) {
                    lock.unlock();
                    ready_(done);
                }
                continue;
            }
            file = file_;
            generation = generation_;
        }
        if (generation != open_generation) {
            open_error.clear();
            if (!renderer.open(file))
                open_error = renderer.last_error();
            open_generation = generation;
        }
        page_picture picture;
        picture.page = next.page;
        picture.requested_dpi = next.dpi;
        picture.dpi = next.dpi;
        if (!open_error.empty()) {
            picture.error = QString::fromStdString(open_error);
        } else if (const auto size = renderer.page_size(next.page)) {
            picture.dpi = capped_dpi(size->width, size->height, next.dpi);
            if (const auto r = renderer.render(next.page, picture.dpi))
                picture.image = to_image(*r);
            else
                picture.error = QString::fromStdString(renderer.last_error());
        } else {
            picture.error = QString::fromStdString(renderer.last_error());
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (generation != generation_)
                continue; // another file was chosen meanwhile
            ++rendered_;
            keep_locked(picture);
        }
        if (next.shown)
            ready_(picture);
    }
}

} // namespace pdftools
