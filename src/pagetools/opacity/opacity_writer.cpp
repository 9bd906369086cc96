#include "pagetools/opacity/opacity_writer.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/pdf_engine.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

double opacity_alpha(const std::optional<double>& percent)
{
    return std::clamp(percent.value_or(0.0) / 100.0, 0.0, 1.0);
}

toolkit::write_result write_opacity(const opacity_settings& s, engine::pdf_engine& pdf, const QString& input,
                                    const toolkit::reporter& report, const QStringList& run_inputs)
{
    const double stroke_alpha = opacity_alpha(s.stroke_opacity_value), fill_alpha = opacity_alpha(s.fill_opacity_value);
    std::set<int> faded;
    auto build = [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        // A list of none of the pages copies them all with their own opacity, told.
        const page_choice chosen_pages(s.sides == page_set::all, s.ex_pages, n);
        chosen_pages.tells(input, out, QStringLiteral("no page is given the opacity"));
        report.show_progress(0, n);
        report.show_stage("Applying Opacity");
        engine::ext_gstate full;
        full.fill_alpha = fill_alpha;
        full.stroke_alpha = stroke_alpha;
        // At full opacity the chosen pages are placed under the state. Pages that fade are
        // placed as they are and faded once the file is written: the state is set inside
        // each placed page, where it reaches the strokes of a page that is a transparency
        // group.
        const bool fades = fill_alpha < 1 || stroke_alpha < 1;
        const engine::gstate_id gstate = fades ? -1 : pdf.create_ext_gstate(full);
        if (!fades && gstate < 0)
            return copy_failed(pdf, out);
        for (int page = 1; page <= n; ++page) {
            report.show_progress(page, n);
            if (toolkit::cancelled(report, out))
                return false;
            const bool chosen = chosen_pages(page);
            toolkit::page_size shown;
            const engine::template_id t = begin_whole_page(pdf, page, shown);
            if (t < 0)
                return copy_failed(pdf, out);
            if (chosen && fades)
                faded.insert(page);
            const bool under_state = chosen && !fades;
            if (under_state) {
                pdf.save_state();
                pdf.set_ext_gstate(gstate);
            }
            pdf.place_template(t, 0, 0, shown.width, shown.height);
            if (under_state)
                pdf.restore_state();
        }
        report.show_stage("Writing PDF with opacity.");
        out.pages = n;
        return true;
    };
    // Each faded page draws its strokes at the stroke opacity and its fills at the fill
    // opacity, the opacities it sets itself faded by them too.
    auto fade_pages = [&](const QString& written, QString& error) {
        const std::vector<int> pages(faded.begin(), faded.end());
        if (pages.empty())
            return true;
        if (pdf.fade_page_forms(std::filesystem::path(written.toStdU16String()), pages, stroke_alpha, fill_alpha))
            return true;
        error = QString::fromStdString(pdf.last_error());
        return false;
    };
    // Written at the end: with each page written as it was finished, the file the pages
    // are faded in came out larger (28,868 bytes against 28,550 for sixty page sizes).
    return toolkit::write_whole_document(pdf, input, opacity_suffix, run_inputs, build, fade_pages);
}

} // namespace pagetools
