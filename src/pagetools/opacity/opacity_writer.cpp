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
    std::set<int> faded;
    auto build = [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        // A list of none of the pages copies them all with their own opacity, told.
        const page_choice chosen_pages(s.sides == page_set::all, s.ex_pages, n);
        chosen_pages.tells(input, out, QStringLiteral("no page is given the opacity"));
        report.show_progress(0, n);
        report.show_stage("Applying Opacity");
        engine::ext_gstate fade;
        fade.fill_alpha = opacity_alpha(s.fill_opacity_value);
        fade.stroke_alpha = opacity_alpha(s.stroke_opacity_value);
        // The chosen pages are placed under the state at any opacity; only pages that
        // actually fade become transparency groups.
        const bool fades = *fade.fill_alpha < 1 || *fade.stroke_alpha < 1;
        const engine::gstate_id gstate = pdf.create_ext_gstate(fade);
        if (gstate < 0)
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
            if (chosen) {
                pdf.save_state();
                pdf.set_ext_gstate(gstate);
                if (fades)
                    faded.insert(page);
            }
            pdf.place_template(t, 0, 0, shown.width, shown.height);
            if (chosen)
                pdf.restore_state();
        }
        report.show_stage("Writing PDF with opacity.");
        out.pages = n;
        return true;
    };
    // The forms placed on the faded pages become transparency groups, so the opacity set
    // around them applies to each page as a whole.
    auto groups = [&](const QString& written, QString& error) {
        const std::vector<int> pages(faded.begin(), faded.end());
        if (pages.empty())
            return true;
        if (pdf.group_page_forms(std::filesystem::path(written.toStdU16String()), pages))
            return true;
        error = QString::fromStdString(pdf.last_error());
        return false;
    };
    // Written at the end: with each page written as it was finished, the file the groups
    // are made in came out larger (28,868 bytes against 28,550 for sixty page sizes).
    return toolkit::write_whole_document(pdf, input, opacity_suffix, run_inputs, build, groups);
}

} // namespace pagetools
