#pragma once
// Page pictures for the viewer, rendered on a worker thread of their own.
//
// The window asks for the page it shows; that page is rendered first, then its
// neighbours (the pages the user most likely turns to next), each into a small
// cache. A newer request drops the pages still waiting, so paging quickly
// through a long file renders only the page the user stops at. The worker has
// its own renderer (one MuPDF context per thread); the window's thread only
// posts requests and receives finished pictures.
#include <QImage>
#include <QString>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace pdftools {

/// A rendered page as the viewer shows it.
struct page_picture {
    int page = 0;             // from 1
    double requested_dpi = 0; // the resolution asked for
    double dpi = 0;           // the resolution of `image` (lower when the pixel cap applied)
    QImage image;             // RGB; null when rendering failed
    QString error;            // why `image` is null
    bool repaired = false;    // the file could be read only by repairing it (so far as read)
    QString in_part;          // what the renderer could not draw and left out (empty: drawn whole)
    bool capped() const { return dpi < requested_dpi; }
};

/// What a window that shows a PDF's pages (or what it reads of them) tells the user when
/// the file could be read only by repairing it: once for each time the window opens the
/// file, whether the open found the damage or the rendering of a page did. A page shown
/// without content the renderer could not draw is told too, once a page each time.
class repair_notice {
public:
    /// The warning for the file `file_name`.
    static QString text(const QString& file_name);
    /// The warning for page `page` of `file_name`, shown without what `reason` names.
    static QString in_part_text(const QString& file_name, int page, const QString& reason);
    /// A file was opened; `repaired` when its open had to repair it already.
    void opened(const QString& file_name, bool repaired);
    /// The warning to give now that `picture` of the file opened arrived; empty when there
    /// is nothing to tell, or it was told.
    QString take(const page_picture& picture);

private:
    QString name_;
    bool repaired_ = false;
    bool told_ = true;
    std::set<int> in_part_told_; // pages
};

/// The largest picture the viewer renders, in pixels: a page that would be larger at
/// the typed resolution is rendered at the resolution that fits.
inline constexpr double view_pixel_cap = 50e6;

class page_view_queue {
public:
    /// Called on a worker thread with the picture the window last asked to be shown
    /// (not with the neighbours rendered ahead); it must hand the picture over to the
    /// window's thread and return.
    using ready_fn = std::function<void(const page_picture&)>;

    /// `workers` render threads: the page asked for goes to the first free one, the
    /// others render its neighbours meanwhile.
    explicit page_view_queue(ready_fn ready, std::size_t cache_pages = 6, int workers = 2);
    ~page_view_queue(); // stops the workers and waits for them
    page_view_queue(const page_view_queue&) = delete;
    page_view_queue& operator=(const page_view_queue&) = delete;

    /// The file whose pages are asked for next; drops the cache and the waiting pages.
    void set_file(const std::filesystem::path& pdf, int page_count);
    /// Asks for `page` at `dpi` to be shown. When it is cached it is returned at once
    /// and `ready` is not called for it; otherwise ready() follows from a worker (at
    /// once when a worker is already rendering it). The neighbours of the page are
    /// rendered after it, ahead of need.
    std::optional<page_picture> show(int page, double dpi);
    /// Pages rendered so far (the count, for tests and the benchmark).
    int rendered_pages() const;

private:
    struct job {
        int page = 0;
        double dpi = 0;
    };
    void work();
    bool cached_locked(int page, double dpi, page_picture* out);
    bool busy_locked(int page, double dpi) const;
    bool wanted_locked(int page, double dpi) const;
    void keep_locked(const page_picture& picture);

    ready_fn ready_;
    std::size_t cache_pages_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<job> jobs_;
    std::vector<job> busy_;         // being rendered
    std::list<page_picture> cache_; // most recently used first
    job wanted_;                    // the page the window waits for (page 0: none)
    std::filesystem::path file_;
    int page_count_ = 0;
    int generation_ = 0; // changes with the file: a picture of an older file is dropped
    int rendered_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace pdftools
