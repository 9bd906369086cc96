#include "pagetools/opacity/opacity_writer.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/pdf_engine.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

namespace {

// Makes the forms placed on the given pages transparency groups, so the opacity
// set around them applies to each page as a whole. `pages` count from 1.
bool make_pages_groups(const QString& file, const std::set<int>& pages, QString& error)
{
    const std::string path = file.toStdString();
    const std::string grouped = path + ".group";
    try {
        QPDF pdf;
        pdf.processFile(path.c_str());
        const auto all = QPDFPageDocumentHelper(pdf).getAllPages();
        for (int page : pages) {
            if (page < 1 || page > static_cast<int>(all.size()))
                continue;
            QPDFPageObjectHelper helper = all[static_cast<size_t>(page - 1)];
            QPDFObjectHandle xobjects = helper.getObjectHandle().getKey("/Resources").getKey("/XObject");
            if (!xobjects.isDictionary())
                continue;
            for (auto& [name, form] : xobjects.ditems()) {
                if (!form.isStream())
                    continue;
                QPDFObjectHandle dict = form.getDict();
                if (!dict.getKey("/Subtype").isNameAndEquals("/Form"))
                    continue;
                QPDFObjectHandle group = dict.getKey("/Group");
                if (group.isDictionary() && group.getKey("/S").isNameAndEquals("/Transparency"))
                    continue; // already a transparency group: its own colour space stays
                dict.replaceKey("/Group", QPDFObjectHandle::parse("<< /Type /Group /S /Transparency >>"));
            }
        }
        QPDFWriter writer(pdf, grouped.c_str());
        writer.setObjectStreamMode(qpdf_o_preserve);
        writer.write();
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        QFile::remove(QString::fromStdString(grouped));
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(grouped, path, ec);
    if (ec) {
        error = QString::fromStdString(ec.message());
        return false;
    }
    return true;
}

} // namespace

double opacity_alpha(const std::optional<double>& percent)
{
    return std::clamp(percent.value_or(0.0) / 100.0, 0.0, 1.0);
}

toolkit::write_result write_opacity(const opacity_settings& s, engine::pdf_engine& pdf, const QString& input,
                           const toolkit::reporter& report, const QStringList& run_inputs)
{
    std::set<int> faded;
    auto build = [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        const page_choice chosen_pages(s.sides == page_set::all, s.ex_pages, n);
        report.show_progress(0, n);
        report.show_stage("Applying Opacity");
        engine::ext_gstate fade;
        fade.fill_alpha = opacity_alpha(s.fill_opacity_value);
        fade.stroke_alpha = opacity_alpha(s.stroke_opacity_value);
        const engine::gstate_id gstate = pdf.create_ext_gstate(fade);
        if (gstate < 0)
            return copy_failed(pdf, out);
        for (int page = 1; page <= n; ++page) {
            report.show_progress(page, n);
            const bool chosen = chosen_pages(page);
            toolkit::page_size shown;
            const engine::template_id t = begin_shown_page(pdf, page, shown);
            if (t < 0)
                return copy_failed(pdf, out);
            if (chosen) {
                pdf.save_state();
                pdf.set_ext_gstate(gstate);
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
    auto groups = [&](const QString& written, QString& error) { return make_pages_groups(written, faded, error); };
    return toolkit::write_output(pdf, input, opacity_suffix, run_inputs, build, groups);
}

} // namespace pagetools
