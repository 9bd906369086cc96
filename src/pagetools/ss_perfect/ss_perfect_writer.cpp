#include "pagetools/ss_perfect/ss_perfect_writer.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

#include "core/target_mark.h"
#include "engine/pdf_engine.h"
#include "imposition/common/section_list.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

std::vector<int> perfect_sections(const ss_perfect_settings& s, int halves, QString& error)
{
    if (s.ss_or_perfect != binding::sewn_sections)
        return {halves};
    const auto too_many = [&] {
        error = "Section Breakup holds more pages than the file's " + QString::number(halves) + " half pages.";
        return std::vector<int>{};
    };
    const auto odd = [&] {
        error = "Pages/Section should be in multiples of 2.";
        return std::vector<int>{};
    };
    // The sections follow each other from page 1 without gaps: each runs from the page
    // after the whole part of the pages before it to the whole part of those and its own,
    // so a fraction typed in a size carries into the next section.
    std::vector<int> sections;
    double before = 0;
    std::int64_t last = 0;
    for (const imposition::section_item& item : imposition::section_items(s.ex_pages)) {
        // "8+4" is read as 8: an inner section travels inside the section that holds it.
        const std::int64_t count = item.count;
        const double size = item.size;
        if (count <= 0 || size == 0)
            continue;
        // A section that counts backwards would go over pages already ordered.
        if (size < 0)
            return odd();
        if (count > halves || size > halves)
            return too_many();
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t first = static_cast<std::int64_t>(std::trunc(before)) + 1;
            before += size;
            last = static_cast<std::int64_t>(std::trunc(before));
            const std::int64_t pages = last - first + 1;
            if (pages <= 0)
                continue;
            // A section pairs its first and last pages inwards, two to a sheet side: an
            // odd one would put its middle page on both halves of a side.
            if (pages % 2 != 0)
                return odd();
            if (last > halves)
                return too_many();
            sections.push_back(static_cast<int>(pages));
        }
    }
    // Halves after the last section are left out; a breakup of no pages would write none.
    if (sections.empty()) {
        error = "Section Breakup holds 0 pages; the file has " + QString::number(halves) + " half pages.";
        return {};
    }
    return sections;
}

std::vector<int> printed_pages(const std::vector<int>& sections, sheet_cut cut)
{
    // Nested sheets: the outer side of a section carries its last and first pages. Side by
    // side (left binding) the odd page goes right; one above the other it goes below.
    std::vector<int> printed;
    int last = 0;
    for (const int size : sections) {
        for (int k = last + 1, l = last + size; k <= l; ++k, --l) {
            const bool odd_first = (k % 2 == 1) == (cut == sheet_cut::vertical);
            printed.push_back(odd_first ? k : l);
            printed.push_back(odd_first ? l : k);
        }
        last += size;
    }
    return printed;
}

toolkit::write_result write_perfect(const ss_perfect_settings& s, engine::pdf_engine& pdf, const QString& input,
                                    const toolkit::reporter& report, const QStringList& run_inputs,
                                    perfect_split* split)
{
    perfect_split own{s.hor_ver};
    perfect_split& lists = split ? *split : own;
    lists.ipage.clear();
    lists.p_w.assign(1, 0);
    lists.p_h.assign(1, 0);
    lists.p_r.assign(1, 0);
    toolkit::write_result written = toolkit::write_output(pdf, input, perfect_suffix, run_inputs,
                                 [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        // Only the cut one above the other shows its progress.
        const bool vertical = lists.cut == sheet_cut::vertical;
        report.show_stage("Reading page sizes.");
        if (vertical)
            report.show_progress(0, n);
        const toolkit::page_size first = toolkit::read_page_size(pdf, 1);
        for (int i = 1; i <= n; ++i) {
            if (toolkit::cancelled(report, out))
                return false;
            const toolkit::page_size size = toolkit::read_page_size(pdf, i);
            if (size.width != first.width || size.height != first.height) {
                out.error = "Cannot impose files with different page sizes. Use Resize module to make all pages "
                            "the same size.";
                return false;
            }
            lists.p_w.push_back(size.width);
            lists.p_h.push_back(size.height);
            lists.p_r.push_back(size.rotation);
        }
        const std::vector<int> sections = perfect_sections(s, 2 * n, out.error);
        if (sections.empty())
            return false;
        const std::vector<int> printed = printed_pages(sections, s.hor_ver);
        lists.ipage.assign(printed.begin(), printed.end());

        // Where each reading page was printed: position m holds half (m - 1) % 2 of side (m + 1) / 2.
        std::vector<int> position(printed.size() + 1, 0);
        for (std::size_t m = 0; m < printed.size(); ++m)
            position[static_cast<std::size_t>(printed[m])] = static_cast<int>(m) + 1;

        report.show_stage("Ordering pages.");
        const double w = first.width, h = first.height;
        const qint64 total = static_cast<qint64>(printed.size());
        if (vertical)
            report.show_progress(0, total);
        for (std::size_t k = 1; k <= printed.size(); ++k) {
            if (vertical)
                report.show_progress(static_cast<qint64>(k), total);
            if (toolkit::cancelled(report, out))
                return false;
            const int m = position[k];
            const int side = (m + 1) / 2;
            const bool second = m % 2 == 0;
            pdf.append_page();
            pdf.set_color_space(engine::device_space::cmyk);
            pdf.set_page_width(vertical ? w : w / 2);
            pdf.set_page_height(vertical ? h / 2 : h);
            const engine::template_id t = pdf.import_page_upright(side);
            if (t < 0) {
                out.error = QString::fromStdString(pdf.last_error());
                return false;
            }
            pdf.save_state();
            // The whole sheet side from the page's corner is the clip; the page shows its half.
            pdf.rectangle(0, 0, w, h, engine::paint::none);
            pdf.clip(engine::clip_rule::nonzero);
            if (!second) {
                pdf.place_template(t, 0, 0, w, h);
            } else if (!vertical) {
                pdf.place_template(t, -w / 2, 0, w, h);
            } else {
                // The back cover printed upside down on the first side comes back upright.
                if (side == 1 && s.last_rotate)
                    core::rotate_page_coords(pdf, 180, w, h / 2);
                pdf.place_template(t, 0, -h / 2, w, h);
            }
            pdf.restore_state();
        }
        report.show_stage("Writing imposed PDF");
        out.pages = static_cast<int>(printed.size());
        return true;
    });
    // A file written leaves the bar at 0 and hidden, whoever runs the tool; a refused one
    // leaves it as it stood.
    if (written.ok)
        report.hide_progress(0, static_cast<qint64>(lists.ipage.size()));
    return written;
}

} // namespace pagetools
