// The n-up run: the window's settings checked, then every input file imposed in
// turn by the writer the printing mode asks for.
#include "imposition/nup/nup_run.h"

#include <QFileInfo>

#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/pdf_engine.h"
#include "imposition/nup/nup_writer.h"
#include "imposition/nup/ups_window.h"

namespace imposition {

QString nup_settings_problem(const nup_sheet_texts& s)
{
    using core::number_value;
    if (!s.auto_size) {
        if (number_value(s.sh_wd) == 0 || number_value(s.sh_ht) == 0 || number_value(s.prt_wd) == 0 ||
            number_value(s.prt_ht) == 0)
            return "Please specify Sheet size and Print area";
        if (number_value(s.prt_wd) > number_value(s.sh_wd) || number_value(s.prt_ht) > number_value(s.sh_ht))
            return "Improper Print area";
        return {};
    }
    if (number_value(s.rows) == 0 || number_value(s.columns) == 0)
        return "Auto Page Size requires both rows and columns to be specified.";
    return {};
}

QString nup_run_message(qsizetype files, const QString& output, qint64 columns, qint64 rows, bool mixed,
                        qint64 cards)
{
    if (files > 1)
        return QString::number(files) + " files imposed.";
    const QString name = QFileInfo(output).fileName();
    if (mixed)
        return name + " file created with " + QString::number(cards) + " cards.";
    return name + " file created with " + QString::number(columns) + " columns and " + QString::number(rows) +
           " rows.";
}

namespace {

// What the writer reports goes to the action button's caption and the progress bar.
class window_reporter : public nup_reporter {
public:
    explicit window_reporter(ups& w) : w_(w) {}
    void stage(const QString& caption) override { w_.action_button()->set_caption(caption); }
    void progress(std::int64_t value, std::int64_t maximum, bool visible) override
    {
        w_.progress()->setVisible(visible);
        w_.progress()->set_maximum(static_cast<int>(std::max<std::int64_t>(1, maximum)));
        w_.progress()->set_value(static_cast<int>(value));
        w_.progress()->refresh_now();
    }
    void message(const QString& text) override { ui::message(text); }

private:
    ups& w_;
};

} // namespace

bool ups::sheet_given() const
{
    if (auto_()->value())
        return true;
    for (const ui::text_field* f : {sh_wd(), sh_ht(), prt_wd(), prt_ht()})
        if (core::number_value(f->text()) == 0)
            return false;
    return true;
}

bool ups::guarded_sheet_check()
{
    if (sheet_given())
        return true;
    ui::message("Please specify Sheet size and Print area");
    return false;
}

nup_settings ups::settings() const
{
    nup_settings s;
    s.unit = core::pref_unit;
    s.tolerance = core::tolerance;
    if (!core::default_font.isEmpty())
        s.default_font = core::default_font;

    const auto text = [this](const char* name) { return field(name)->text(); };
    const auto ticked = [this](const char* name) { return box(name)->value(); };

    s.auto_ = auto_()->value();
    s.sh_wd = text("sh_wd");
    s.sh_ht = text("sh_ht");
    s.prt_wd = text("prt_wd");
    s.prt_ht = text("prt_ht");
    s.flexible_height = ticked("flexible_height");
    s.columns = text("columns");
    s.rows = text("rows");
    s.xg = text("xg");
    s.yg = text("yg");
    s.fit_page = ticked("fit_page");
    s.scale_x = text("scale_x");
    s.scale_y = text("scale_y");
    s.percent = ticked("percent");
    s.auto_rotate = ticked("auto_rotate");
    s.mixed = ticked("mixed");
    s.left_margin = text("left_margin");
    s.bottom_margin = text("bottom_margin");
    s.c_hor = ticked("c_hor");
    s.c_ver = ticked("c_ver");
    s.equal_margins = ticked("equal_margins");

    s.plate_names = plate_names()->list_index();
    // The plate was read in the unit of its moment; the writer reads it in today's.
    const auto plate_length = [this](double v) {
        return plate_unit_.isEmpty() ? v
                                     : core::number_value(core::convert_measure_text(
                                           core::fixed_decimal_text(v, 6) + plate_unit_));
    };
    s.pl_x = plate_length(pl_x_);
    s.pl_y = plate_length(pl_y_);
    s.pl_o = plate_length(pl_o_);
    s.pl_g = plate_length(pl_g_);
    s.align_gripper = ticked("align_gripper");

    s.duplex = ticked("duplex");
    s.flip_back = ticked("flip_back");
    s.head = ticked("head");
    s.rotate_alternate = ticked("rotate_alternate");
    s.place_template = ticked("place_template");

    s.cut_marks = ticked("cut_marks");
    s.bleed = text("bleed");
    s.bleed_length = text("bleed_length");
    s.bleed_offset = text("bleed_offset");
    s.cut_mark_color = text("cut_mark_color");
    s.inner = ticked("inner");
    s.fold_h = text("fold_h");
    s.fold_v = text("fold_v");
    s.spine = text("spine");

    s.job_color_picker = menu("job_color_picker")->text();
    s.job_color = text("job_color");
    s.sheet_outline = ticked("sheet_outline");
    s.sheet_centre = ticked("sheet_centre");
    s.r_mark = ticked("r_mark");
    s.r_offset = text("r_offset");
    s.top_strip = ticked("top_strip");
    s.side_lay = ticked("side_lay");

    s.rect = ticked("rect");
    s.circle = ticked("circle");
    s.lmark = ticked("lmark");
    s.toyo = ticked("toyo");
    s.opa_dia = text("opa_dia");
    s.s_margin = text("s_margin");
    s.t_margin = text("t_margin");
    s.w_margin = text("w_margin");

    s.job_desc = text("job_desc");
    s.job_desc_size = text("job_desc_size");
    s.job_location = menu("job_location")->list_index();
    s.plate_desc = text("plate_desc");
    s.plate_desc_size = text("plate_desc_size");

    s.turn = ticked("turn");
    s.tumble = ticked("tumble");
    s.cg = text("cg");
    s.fill_blanks = ticked("fill_blanks");
    return s;
}

void ups::do_action()
{
    const QString problem = nup_settings_problem({auto_()->value(), sh_wd()->text(), sh_ht()->text(),
                                                  prt_wd()->text(), prt_ht()->text(), rows()->text(),
                                                  columns()->text()});
    if (!problem.isEmpty()) {
        ui::message(problem);
        if (!core::input_files.isEmpty())
            file_failed(core::input_files.first());
        return;
    }
    const nup_settings s = settings();
    const QStringList run_inputs = core::protected_inputs();
    engine::pdf_engine& pdf = core::shared_pdf_engine();
    window_reporter reporter(*this);
    const bool mixed = box("mixed")->value();
    QString message;
    for (int i = 0; i < core::input_files.size(); ++i) {
        pdf_in = core::input_files[i];
        pdf_file()->set_text(QString());
        if (pdf_in.isEmpty())
            return;
        show_current_file(QFileInfo(pdf_in).fileName());
        nup_result result;
        const bool written = writer(s, pdf, reporter, pdf_in, result, run_inputs);
        pdf_out = result.output;
        ocol = result.ocol;
        orow = result.orow;
        total = result.total;
        if (!written) {
            file_failed(pdf_in);
            if (!result.error.isEmpty())
                ui::message(result.error);
            show_ready();
            action_button()->set_text_color(QColor(0, 0, 0));
            progress()->set_value(0);
            progress()->setVisible(false);
            return;
        }
        if (i == core::input_files.size() - 1)
            message = nup_run_message(core::input_files.size(), pdf_out, ocol, orow, mixed, total);
        output_written(i, pdf_out);
        if (core::script_mode.isEmpty()) {
            show_ready();
            action_button()->set_text_color(QColor(0, 0, 0));
            progress()->set_value(0);
            progress()->setVisible(false);
        }
        pdf.close_import_file();
    }
    if (core::script_mode.isEmpty())
        pdf_file()->set_text(QString());
    if (recording()) {
        progress()->set_value(0);
        progress()->setVisible(false);
    }
    run_finished(message, QFileInfo::exists(pdf_out) ? pdf_out : QString());
}

} // namespace imposition
