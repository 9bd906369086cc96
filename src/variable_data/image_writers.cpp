// The "Image", "PDF" and "PDF Function" fields: a picture or a PDF page named by the
// field's Text, found in the template's folder, sized (0 = from the other side, "Y" =
// fitted keeping proportions), anchored and turned like the shapes.
//
// A picture used again is stored once in the output (the engine shares identical image
// data); a PDF page is imported once per output document and its file closed at once.
#include "variable_data/graphic_writers.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_field_common.h"
#include "variable_data/text_number.h"

#include "core/color_space_helpers.h"
#include "engine/photo.h"
#include "toolkit/page_sizes.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vd {

namespace {

std::filesystem::path fs_path(const QString& s)
{
    return std::filesystem::path(s.toStdU16String());
}

// A file of the template's folder; empty when the name is no entry of it (a path, or
// the folder itself or its parent). Dots inside a name ("a..b.jpg") are the name's own.
QString file_in_template_folder(const field_call& f, const QString& name)
{
    if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return QFileInfo(f.job.input_file).dir().filePath(name);
}

void log_missing_pdf(const field_call& f, const QString& name)
{
    if (f.log)
        f.log(QStringLiteral("Card ") + QString::number(f.ctx.cv) + QStringLiteral(" : PDF ") + name +
              QStringLiteral(" not found"));
}

// The anchor of cells 1 and 2 (a text beginning with "-" counts from the far edge, " -5"
// does not; empty is the middle) and the repeat "+n,dx,dy" with its steps' signs dropped
// (a count above the bound is logged and cut to it, as a shape's is).
struct anchor {
    double x = 0, y = 0;
    std::int64_t copies = 1;
    double step_x = 0, step_y = 0;
};

anchor read_anchor(const field_call& f)
{
    anchor a;
    const QString x_cell = f.cell(1), x_part = x_cell.section(u'+', 0, 0), y_cell = f.cell(2);
    a.x = x_part.isEmpty() ? f.pw / 2 : f.length(x_part);
    if (x_part.startsWith(u'-'))
        a.x += f.pw;
    a.y = y_cell.isEmpty() ? f.ph / 2 : f.length(y_cell);
    if (y_cell.startsWith(u'-'))
        a.y += f.ph;
    const QString repeat = x_cell.section(u'+', 1, 1);
    if (!repeat.isEmpty()) {
        const QStringList parts = repeat.split(u',');
        a.copies = bounded_count(f, std::trunc(number_value(parts.value(0))), QStringLiteral("Copies"));
        a.step_x = f.length(parts.value(1), false);
        a.step_y = f.length(parts.value(2), false);
    }
    return a;
}

// W x H from the cells and the content's own size; "Y" fits it inside keeping proportions.
std::pair<double, double> field_size(double w, double h, double own_w, double own_h, bool fit)
{
    if (own_w <= 0 || own_h <= 0)
        return {w, h};
    if (w == 0)
        w = h / own_h * own_w;
    if (h == 0)
        h = w / own_w * own_h;
    if (fit && w > 0 && h > 0) {
        const double f = w / own_w * own_h;
        if (h >= f)
            h = f;
        else
            w = h / own_h * own_w;
    }
    return {w, h};
}

// The lower-left corner of a w x h box by the first and last letter of the Align cell.
std::pair<double, double> box_corner(const field_call& f, double w, double h)
{
    const QString align = f.cell(3).toUpper();
    const QChar first = align.isEmpty() ? QChar() : align.front(), last = align.isEmpty() ? QChar() : align.back();
    return {first == u'C' ? -w / 2 : first == u'R' ? -w : 0, last == u'C' ? -h / 2 : last == u'T' ? -h : 0};
}

// Page `page` of `file` as a template of the output document, or why it cannot be placed.
// A page whose content does not decode is not taken: the output document would be
// refused when written, and every card with it, for the sake of one placed file.
placed_pdf_page import_placed_page(engine::pdf_engine& pdf, const std::filesystem::path& file, int page)
{
    placed_pdf_page placed;
    const engine::import_id opened = pdf.open_import_file(file);
    if (opened < 0) {
        placed.reason = engine_reason(pdf);
        return placed;
    }
    const int pages = pdf.in_page_count();
    if (page > pages) {
        placed.pages = std::max(pages, 0);
        if (placed.pages == 0)
            placed.reason = QStringLiteral("the file has no pages");
    } else if (const QString damaged = damaged_page(pdf, page); !damaged.isEmpty()) {
        placed.reason = damaged;
    } else {
        const toolkit::page_size size = toolkit::read_page_size(pdf, page);
        placed.width = size.width;
        placed.height = size.height;
        placed.tpl = pdf.import_page_upright(page);
        if (placed.tpl < 0)
            placed.reason = engine_reason(pdf);
    }
    pdf.close_import_file(opened);
    return placed;
}

void place_pages(field_call& f, engine::template_id tpl, double w, double h)
{
    const anchor a = read_anchor(f);
    f.pdf.save_state();
    f.pdf.translate(a.x, a.y);
    f.pdf.rotate(number_value(f.cell(4)));
    auto [x, y] = box_corner(f, w, h);
    for (std::int64_t copy = 0; copy < a.copies; ++copy) {
        f.pdf.place_template(tpl, x, y, w, h);
        x += a.step_x;
        y += a.step_y;
    }
    f.pdf.restore_state();
}

} // namespace

void write_var_image(field_call& f)
{
    // A Text naming no file before its first "." is no field (an empty picture value);
    // what the template functions then make of it is looked for like any name.
    const QString marked = f.marked_text(f.cell(7));
    if (plain_text(marked).section(u'.', 0, 0).isEmpty())
        return;
    const QString name = f.finished_text(marked);
    const QString path = file_in_template_folder(f, name);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        f.log_row(QStringLiteral("Image ") + name + QStringLiteral(" not found"));
        return;
    }
    // Each picture is checked once a run as the album checks its photos, decoded at the
    // smallest scale its decoder has (a large photo never whole): one cut short or damaged
    // would reach the output as it is stored and print half a photo, one too large would not
    // be placed. Its card is made without it, and the reason logged.
    checked_picture picture;
    if (f.cache && f.cache->pictures.contains(path)) {
        picture = f.cache->pictures.value(path);
    } else {
        const engine::prepared_photo checked = engine::check_photo(fs_path(path));
        picture = {checked.stored_width, checked.stored_height, QString::fromStdString(checked.error)};
        if (!checked.ok && picture.error.isEmpty())
            picture.error = name + QStringLiteral(": no picture could be read from it");
        if (f.cache)
            f.cache->pictures.insert(path, picture);
    }
    if (!picture.error.isEmpty() || picture.width <= 0 || picture.height <= 0) {
        f.log_row(QStringLiteral("Failed to import image : ") + picture.error);
        return;
    }
    const auto [w, h] = field_size(f.length(f.cell(5)), f.length(f.cell(6)), picture.width, picture.height,
                                   f.cell(8).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0);
    const anchor a = read_anchor(f);
    const QString radius_cell = f.cell(9);
    const bool ellipse = radius_cell.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
    const double radius = ellipse ? 0 : f.length(radius_cell);
    const colour_items& c = colours_of(f, f.cell(10));

    f.pdf.save_state();
    f.pdf.translate(a.x, a.y);
    f.pdf.rotate(number_value(f.cell(4)));
    f.pdf.set_image_policy({false, 100});
    auto [x, y] = box_corner(f, w, h);
    auto frame = [&](engine::paint mode) {
        if (ellipse)
            f.pdf.chord(x + w / 2, y + h / 2, w, h, 0, 360, mode);
        else if (radius > 0)
            f.pdf.rounded_rectangle(x, y, w, h, radius, mode);
        else if (mode != engine::paint::none)
            f.pdf.rectangle(x, y, w, h, mode);
    };
    for (std::int64_t copy = 0; copy < a.copies; ++copy) {
        f.pdf.save_state();
        f.pdf.set_color_space(picture_space(path));
        if (ellipse || radius > 0) {
            frame(engine::paint::none);
            f.pdf.clip(engine::clip_rule::nonzero);
        }
        engine::ext_gstate g;
        g.fill_alpha = c.fill_alpha;
        g.stroke_alpha = c.stroke_alpha;
        f.pdf.set_ext_gstate(f.pdf.create_ext_gstate(g));
        if (f.pdf.insert_image(x, y, w, h, fs_path(path)) < 0) {
            // A picture the engine cannot place is told, not logged: the run goes on with
            // the next field, in the page's own coordinates.
            f.pdf.restore_state();
            if (f.tell)
                f.tell(QStringLiteral("Failed to import image : ") + name);
            break;
        }
        // The outline is in the page's CMYK again.
        f.pdf.set_color_space(engine::device_space::cmyk);
        if (!is_none(c.stroke)) {
            apply_colour(f, c.stroke, false);
            f.pdf.set_line_width(c.line_width);
            frame(engine::paint::stroke);
        }
        f.pdf.restore_state();
        x += a.step_x;
        y += a.step_y;
    }
    f.pdf.restore_state();
}

QString damaged_page(engine::pdf_engine& pdf, int page)
{
    if (const auto damaged = pdf.in_damaged_content({page}); damaged && !damaged->empty())
        return QStringLiteral("the content of page %1 is damaged: its compressed data do not decode").arg(page);
    return {};
}

engine::device_space picture_space(const QString& file)
{
    // The helper gives the engine's own codes: 0 RGB, 1 CMYK, 2 grey, 4 any other.
    return static_cast<engine::device_space>(core::image_color_space(file));
}

void write_var_pdf(field_call& f)
{
    // A Text naming no file before its first "." is no field; what the template functions
    // then make of it is looked for like any name (one that comes out empty names nothing).
    const QString marked = f.marked_text(f.cell(7));
    if (plain_text(marked).section(u'.', 0, 0).isEmpty())
        return;
    const QString text = f.finished_text(marked);
    if (text.isEmpty())
        return;
    const qsizetype open = text.indexOf(u'(');
    const QString name = open < 0 ? text : text.left(open);
    const int page = open < 0 ? 1 : static_cast<int>(std::max<std::int64_t>(1, whole_number(text.mid(open + 1))));
    const QString path = file_in_template_folder(f, name);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        log_missing_pdf(f, name);
        return;
    }
    // Each page once per output document; its file is closed as soon as it is imported.
    const QString key = path + u'|' + QString::number(page);
    placed_pdf_page placed;
    if (f.cache && f.cache->pdf_pages.contains(key)) {
        placed = f.cache->pdf_pages.value(key);
    } else {
        placed = import_placed_page(f.pdf, fs_path(path), page);
        if (f.cache)
            f.cache->pdf_pages.insert(key, placed);
    }
    if (placed.tpl < 0 && placed.pages > 0) {
        // The file is read, but it ends before the page asked for.
        if (f.log)
            f.log(QStringLiteral("Card ") + QString::number(f.ctx.cv) + QStringLiteral(" : Page : ") +
                  QString::number(page) + QStringLiteral(" of PDF ") + name + QStringLiteral(" not found"));
        return;
    }
    if (placed.tpl < 0) {
        f.log_row(QStringLiteral("Unable to read ") + name +
                  (placed.reason.isEmpty() ? QString() : QStringLiteral(": ") + placed.reason));
        return;
    }
    const double own_w = placed.width, own_h = placed.height;
    const auto [w, h] = field_size(f.length(f.cell(5), false), f.length(f.cell(6), false), own_w, own_h,
                                   f.cell(8).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0);
    place_pages(f, placed.tpl, w, h);
}

void write_var_fpdf(field_call& f)
{
    if (!f.pdf_sources)
        return;
    const QString key = f.cell(7);
    for (const pdf_function_source& s : *f.pdf_sources) {
        if (s.m_cpdfn.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (s.cpdf_template < 0)
            return;
        // The page was imported before the first record; the file that the Text names for
        // this record (its markers replaced, no template functions run) must be there.
        const QString name = restore_brackets(plain_text(f.marked_text(key))).section(u'(', 0, 0);
        const QString path = file_in_template_folder(f, name);
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            log_missing_pdf(f, name);
            return;
        }
        const auto [w, h] = field_size(f.length(f.cell(5), false), f.length(f.cell(6), false), s.cpdf_width,
                                       s.cpdf_height, false);
        place_pages(f, s.cpdf_template, w, h);
        return;
    }
}

} // namespace vd
