#include "pagetools/rotate/rotate_writer.h"

#include <limits>
#include <optional>

#include "engine/pdf_engine.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

int rotated_angle(int angle, int page_rotation)
{
    long long result = static_cast<long long>(angle) + page_rotation;
    if (result > 360)
        result -= 360;
    // A sum that still does not fit keeps the turn it shows.
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        result %= 360;
    return static_cast<int>(result);
}

toolkit::write_result write_rotated(const rotate_settings& s, engine::pdf_engine& pdf, const QString& input,
                                    const toolkit::reporter& report, const QStringList& run_inputs)
{
    return toolkit::write_whole_document(pdf, input, rotated_suffix, run_inputs,
                                         [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        // A list of none of the pages writes the file as it is, and says so.
        const page_choice chosen(s.sides == page_set::all, s.ex_pages, n);
        chosen.tells(input, out, QStringLiteral("no page is rotated"));
        report.show_progress(0, n);
        report.show_stage("Rotating PDF pages");
        // The turn page `i` gets, if any.
        const auto turn = [&](int i) -> std::optional<int> {
            if (!chosen(i))
                return std::nullopt;
            // "Landscape" turns the pages shown upright, "Portrait" those shown wide; only
            // they need the page's shown size.
            if (s.sides == page_set::landscape || s.sides == page_set::portrait) {
                const toolkit::page_size shown = toolkit::read_page_size(pdf, i);
                if (s.sides == page_set::landscape ? !(shown.height > shown.width) : !(shown.width > shown.height))
                    return std::nullopt;
            }
            return rotated_angle(turn_degrees(s.rot), pdf.in_rotation(i));
        };
        // The pages are turned where they are, in the input's own document when it can be;
        // each then goes to the file as it is taken, turned.
        if (pdf.adopt_import_file() && pdf.write_pages_as_they_finish()) {
            for (int i = 1; i <= n; ++i) {
                if (toolkit::cancelled(report, out))
                    return false;
                if (pdf.import_file_page_turned(i, turn(i)) < 0)
                    return copy_failed(pdf, out);
                report.show_progress(i, n);
            }
        } else {
            if (pdf.import_file_pages(1) != n)
                return copy_failed(pdf, out);
            for (int i = 1; i <= n; ++i) {
                report.show_progress(i, n);
                if (toolkit::cancelled(report, out))
                    return false;
                if (const std::optional<int> degrees = turn(i)) {
                    pdf.edit_page(i);
                    pdf.set_page_rotation(*degrees);
                    pdf.end_page();
                }
            }
        }
        report.show_stage("Writing rotated PDF");
        out.pages = n;
        return true;
    });
}

toolkit::write_result write_pdf_flip(const rotate_settings& s, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report, const QStringList& run_inputs)
{
    return toolkit::write_output(pdf, input, flipped_suffix, run_inputs,
                                 [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        // A list of none of the pages writes every page unmirrored, and says so.
        const page_choice chosen(s.sides == page_set::all, s.ex_pages, n);
        chosen.tells(input, out, QStringLiteral("no page is flipped"));
        report.show_progress(0, n);
        report.show_stage("Rotating PDF pages");
        for (int i = 1; i <= n; ++i) {
            report.show_progress(i, n);
            if (toolkit::cancelled(report, out))
                return false;
            toolkit::page_size shown;
            const engine::template_id t = begin_shown_page(pdf, i, shown);
            if (t < 0)
                return copy_failed(pdf, out);
            if (chosen(i)) {
                const bool horizontal = s.hor_ver == flip_axis::horizontal;
                const engine::matrix mirror = horizontal ? engine::matrix{-1, 0, 0, 1, shown.width, 0}
                                                         : engine::matrix{1, 0, 0, -1, 0, shown.height};
                pdf.save_state();
                pdf.concat(mirror);
                pdf.place_template(t, 0, 0, shown.width, shown.height);
                pdf.restore_state();
            } else {
                pdf.place_template(t, 0, 0, shown.width, shown.height);
            }
        }
        report.show_stage("Writing Flipped PDF");
        out.pages = n;
        return true;
    });
}

} // namespace pagetools
