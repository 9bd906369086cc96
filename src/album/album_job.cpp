/*
 * Turns the job's image list into album page counts, sources and sides, and tells which sides the
 * marks stand on. The count and the source list apply the same minimum of one page per image, so
 * change them together.
 */
#include "album/album_job.h"

#include <algorithm>

namespace album {

std::int64_t album_job::total_pages() const
{
    std::int64_t n = 0;
    // A part count of 0 or less still takes one page: parts 3, 0 and 1 give 5.
    for (const auto& image : images)
        n += std::max<std::int64_t>(1, image.m_parts);
    return n;
}

namespace {

// The row of a sides menu whose text is `text`: its first row names both sides.
std::int64_t side_row(const QString& text, const char* first_only, const char* second_only)
{
    if (text.compare(QLatin1String(first_only), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String(second_only), Qt::CaseInsensitive) == 0)
        return 2;
    // Other texts, an empty one included, mean both sides.
    return 0;
}

} // namespace

std::int64_t album_job::mark_lr() const
{
    // The live value is read anew on each call, so two calls in one run may differ.
    return lr_now ? lr_now->get() : side_row(m_left_right, "Left", "Right");
}

std::int64_t album_job::mark_tb() const
{
    return tb_now ? tb_now->get() : side_row(m_top_bottom, "Top", "Bottom");
}

std::vector<page_source> page_sources(const album_job& job)
{
    std::vector<page_source> out;
    for (std::size_t i = 0; i < job.images.size(); ++i)
        for (std::int64_t part = 1; part <= std::max<std::int64_t>(1, job.images[i].m_parts); ++part)
            out.push_back({static_cast<std::int64_t>(i), part});
    return out;
}

QStringList page_sides(std::int64_t pages, bool duplex, bool even_start)
{
    QStringList out;
    for (std::int64_t i = 0; i < pages; ++i) {
        // Without duplex `even_start` has no effect; with both set, three pages give "e", "o",
        // "e".
        const bool odd = !duplex || ((i % 2 == 0) != even_start);
        out << (odd ? QStringLiteral("o") : QStringLiteral("e"));
    }
    return out;
}

} // namespace album
