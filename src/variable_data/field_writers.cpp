/*
 * Finds the function that draws a field type and supplies what those functions share: text
 * evaluation, length conversion, and colour and opacity setup. A writer gets one call object whose
 * references reach the engine, the job and the evaluation state, so a value stored by a "Variable"
 * row outlasts that row's call. A Color cell is taken apart into items, and colours, graphics
 * state and render mode are set from these. Recurring results are kept in an optional cache;
 * without it they are worked out anew at each call.
 */
#include "variable_data/field_writers.h"
#include "variable_data/graphic_writers.h"
#include "imposition/common/text_values.h"

#include "core/units.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_number.h"

namespace vd {

QString engine_reason(const engine::pdf_engine& pdf)
{
    QString why = QString::fromStdString(pdf.last_error());
    // The blank after the colon keeps a drive letter's colon from matching: "cannot open C:/a.pdf:
    // no such file" leaves "no such file". Other errors come back whole.
    const qsizetype colon = why.indexOf(QLatin1String(": "));
    if (why.startsWith(QLatin1String("cannot open ")) && colon > 0)
        why = why.mid(colon + 2);
    return why;
}

double field_call::length(const QString& text, bool signed_length) const
{
    // Signed and unsigned results need separate maps, since "-5" differs between them. The key is
    // the cell text alone, so a cache must not be shared between jobs of different units.
    QHash<text_key, double>* known = cache ? (signed_length ? &cache->signed_lengths : &cache->lengths) : nullptr;
    if (known) {
        const auto it = known->constFind(text);
        if (it != known->constEnd())
            return it.value();
    }
    const double v = number_value(text);
    const QString& unit = job.pref_unit;
    const double points = number_value(signed_length ? core::to_points_signed_text(v, unit)
                                                     : core::to_points_text(v, unit));
    if (known)
        known->insert(text, points);
    return points;
}

void field_call::log_row(const QString& text) const
{
    if (log)
        log(QStringLiteral("Card ") + QString::number(ctx.cv) + QStringLiteral(" Line ") + QString::number(cr + 1) +
            QStringLiteral(" : ") + text);
}

QString field_call::evaluated_text(const QString& text) const
{
    return finished_text(marked_text(text));
}

QString field_call::marked_text(const QString& text) const
{
    return get_text(ctx, text);
}

QString field_call::finished_text(const QString& marked) const
{
    // Brackets come back last, after the template functions and the conversion to plain text;
    // unbracketed_text stops one step earlier.
    return restore_brackets(functions_run(marked));
}

QString field_call::unbracketed_text(const QString& text) const
{
    return functions_run(marked_text(text));
}

QString field_call::functions_run(const QString& marked) const
{
    QString held = marked;
    if (held.contains(QLatin1String("@@")))
        held = call_function(ctx, held);
    return plain_text(held);
}

QString field_call::evaluated_code_text(const QString& text) const
{
    return restore_brackets(evaluate_text(ctx, text));
}

void field_writer_table::add(const QString& type, field_writer writer)
{
    // Keys are stored case-folded and find folds its argument too, so "text kern" finds "Text
    // Kern".
    writers_.insert(type.toCaseFolded(), std::move(writer));
}

const field_writer* field_writer_table::find(const QString& type) const
{
    const auto it = writers_.constFind(type.toCaseFolded());
    return it == writers_.constEnd() ? nullptr : &it.value();
}

const field_writer_table& default_field_writers()
{
    // Built once, on first use. "Next Page" and "Add Pages" from the type menu have no row here,
    // so find returns null for them.
    static const field_writer_table table = [] {
        field_writer_table t;
        t.add(QStringLiteral("Variable"), write_var_variable);
        t.add(QStringLiteral("Text"), write_var_text);
        t.add(QStringLiteral("Text Kern"), write_var_text);
        t.add(QStringLiteral("Text Fit"), write_var_text);
        t.add(QStringLiteral("Text Circle"), write_var_ctext);
        t.add(QStringLiteral("Text Random"), write_var_rtext);
        t.add(QStringLiteral("Text Transform"), write_var_text_transform);
        t.add(QStringLiteral("Text Clip"), write_var_textclip);
        t.add(QStringLiteral("Text Fill"), write_var_textfill);
        t.add(QStringLiteral("Text Repeat"), write_var_textrepeat);
        t.add(QStringLiteral("Text Swing"), write_var_stext);
        t.add(QStringLiteral("Text Split"), write_var_sptext);
        t.add(QStringLiteral("Text Vertical"), write_var_vtext);
        t.add(QStringLiteral("Text Para"), write_var_ptext);
        // The clip bracket: what the fields between "Start Clip" and "End Clip" draw
        // after "Set Clip" is cut to the outline the "Clip" fields built.
        t.add(QStringLiteral("Start Clip"), [](field_call& f) { f.pdf.save_state(); });
        // Even-odd rule: where one outline lies inside another, the inner area becomes a hole.
        t.add(QStringLiteral("Set Clip"), [](field_call& f) { f.pdf.clip(engine::clip_rule::even_odd); });
        // A clip can only be narrowed within a graphics state, so going back to the state "Start
        // Clip" saved is what ends it; the two have to come in pairs.
        t.add(QStringLiteral("End Clip"), [](field_call& f) { f.pdf.restore_state(); });
        t.add(QStringLiteral("Clip"), write_var_clip);
        t.add(QStringLiteral("Rectangle"), write_var_rect);
        t.add(QStringLiteral("Circle"), write_var_circle);
        t.add(QStringLiteral("Line"), write_var_line);
        t.add(QStringLiteral("Tick"), write_var_tick);
        t.add(QStringLiteral("OPA"), draw_opa);
        t.add(QStringLiteral("L MARK"), draw_lmark);
        t.add(QStringLiteral("TOYO"), draw_toyo);
        t.add(QStringLiteral("VERTEX"), draw_vertex);
        t.add(QStringLiteral("Image"), write_var_image);
        t.add(QStringLiteral("PDF"), write_var_pdf);
        t.add(QStringLiteral("PDF Function"), write_var_fpdf);
        for (const char* type : {"Code 128", "EAN 13", "UPC A", "Code 39", "Code i25", "QR Code", "Data Matrix",
                                 "PDF 417"})
            t.add(QLatin1String(type), write_var_barcode);
        return t;
    }();
    return table;
}

void write_var_variable(field_call& f)
{
    const QString value = f.cell(7);
    // Draws nothing: cell 1 names the variable and cell 7 holds its value. An empty value is
    // stored as empty text without being evaluated, replacing what an earlier row set.
    f.ctx.vars.insert(f.cell(1), value.isEmpty() ? QString() : variable_value(f.ctx, value));
}

bool is_none(const QString& colour_text)
{
    return colour_text.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
}

bool is_random(const QString& colour_text)
{
    return colour_text.compare(QLatin1String("Random"), Qt::CaseInsensitive) == 0;
}

colour_items read_colour_items(const QString& color_cell)
{
    const QStringList items = color_cell.split(u',');
    auto item = [&](int i) { return i < items.size() ? items[i] : QString(); };
    colour_items c;
    // Only "None" leaves a colour out: an empty colour item paints in no ink (0 0 0 0).
    c.fill = item(0);
    c.stroke = item(1);
    c.line_width = number_value(item(2));
    // Opacities are percentages. A cell without its opacity items is fully opaque; an item
    // written empty reads as 0, as every number does; a cell that names no colour at all
    // shows nothing.
    const bool no_colour = color_cell.trimmed().isEmpty();
    // For "0 0 0 1,None,0.5,50" the fill alpha is 50 / 100 = 0.5, and the stroke alpha, its item
    // missing, is 1. A trailing comma would make that fifth item present but empty, giving 0.
    auto alpha = [&](int i) { return i < items.size() ? number_value(items[i]) / 100 : no_colour ? 0.0 : 1.0; };
    c.fill_alpha = alpha(3);
    c.stroke_alpha = alpha(4);
    c.overprint = item(5) == QLatin1String("1");
    return c;
}

const colour_items& colours_of(field_call& f, const QString& color_cell)
{
    // Without a cache the result lives in one slot per thread; with one it lives in a hash that
    // can move its entries as it grows. Either way a later call can invalidate the reference, so
    // use or copy it before then.
    static thread_local colour_items scratch;
    if (!f.cache) {
        scratch = read_colour_items(color_cell);
        return scratch;
    }
    auto it = f.cache->colours.find(color_cell);
    if (it == f.cache->colours.end())
        it = f.cache->colours.insert(color_cell, read_colour_items(color_cell));
    return it.value();
}

// "c m y k" is read at runs of blanks: a doubled blank does not shift the components.
static std::array<double, 4> cmyk_of(const QString& text)
{
    return imposition::cmyk_from_text(text);
}

bool apply_colour(field_call& f, const QString& text, bool fill)
{
    if (is_none(text))
        return false;
    if (text.startsWith(QLatin1String("S-"), Qt::CaseInsensitive)) {
        const QString name = text.mid(2);
        // -1 stands for both a missing list and an unknown name. Names are looked up case-folded,
        // so the keys of the map must be folded as well.
        const engine::colorspace_id cs = f.spots ? f.spots->value(name.toCaseFolded(), -1) : -1;
        if (cs < 0) {
            f.log_row(QStringLiteral("Spot colour ") + name + QStringLiteral(" not found"));
            return false;
        }
        f.pdf.use_spot_color_space(cs);
        if (fill)
            f.pdf.set_fill_tint(1);
        else
            f.pdf.set_stroke_tint(1);
        return true;
    }
    std::array<double, 4> v;
    if (f.cache) {
        auto it = f.cache->cmyk.constFind(text);
        if (it == f.cache->cmyk.constEnd())
            it = f.cache->cmyk.insert(text, cmyk_of(text));
        v = it.value();
    } else {
        v = cmyk_of(text);
    }
    if (fill)
        f.pdf.set_fill_color(v);
    else
        f.pdf.set_stroke_color(v);
    return true;
}

engine::gstate_id opacity_gstate(field_call& f, const colour_items& c)
{
    // One graphics state per opacity and overprint in each output document.
    const auto key = std::make_tuple(c.fill_alpha, c.stroke_alpha, c.overprint);
    engine::gstate_id id = -1;
    if (f.cache) {
        // Ids belong to one output document, so this map must be emptied before the next one is
        // written. Opacities are compared exactly.
        const auto it = f.cache->gstates.find(key);
        if (it != f.cache->gstates.end())
            id = it->second;
    }
    if (id < 0) {
        engine::ext_gstate g;
        g.fill_alpha = c.fill_alpha;
        g.stroke_alpha = c.stroke_alpha;
        g.overprint_fill = c.overprint;
        g.overprint_stroke = c.overprint;
        // In PDF, overprint mode 1 lets a CMYK component of 0 leave the ink beneath unchanged,
        // where mode 0 would replace it.
        g.overprint_mode = c.overprint ? 1 : 0;
        id = f.pdf.create_ext_gstate(g);
        if (f.cache)
            f.cache->gstates.emplace(key, id);
    }
    return id;
}

bool outline_drawn(const QString& outline, double stroke_alpha)
{
    return !is_none(outline) && stroke_alpha > 0;
}

colour_items stroked_only_if(const colour_items& c, bool stroked)
{
    colour_items state = c;
    // The alpha is part of the key in opacity_gstate, so putting 1 here also lets colours that
    // differ only in the opacity of an undrawn outline share one state.
    if (!stroked)
        state.stroke_alpha = 1; // no stroke opacity for a line that strokes nothing
    return state;
}

void apply_draw_state(field_call& f, const colour_items& c)
{
    const bool fill = !is_none(c.fill);
    // An outline of opacity or width 0 draws nothing and is not stroked: stroked invisibly
    // with the letters it made the page transparent and a renderer that knocks text out cut
    // it out of each letter; stroked at width 0 it edged each letter with a hairline.
    const bool stroke = outline_drawn(c.stroke, c.stroke_alpha) && c.line_width > 0;
    // For "0 0 0 1,1 0 0 0,0" the outline has width 0, so the letters are only filled. When both
    // colours are "None" no branch applies and the mode set before stays.
    if (fill && !stroke)
        f.pdf.set_text_render(engine::text_render::fill);
    else if (!fill && stroke)
        f.pdf.set_text_render(engine::text_render::stroke);
    else if (fill && stroke)
        f.pdf.set_text_render(engine::text_render::fill_stroke);
    else if (!is_none(c.stroke))
        f.pdf.set_text_render(engine::text_render::invisible); // an outline that draws nothing, no fill
    f.pdf.set_ext_gstate(opacity_gstate(f, stroked_only_if(c, stroke)));
    f.pdf.set_line_width(c.line_width);
}


std::array<double, 4> random_cmyk(std::mt19937_64& rng)
{
    // Both ends are included: 0 to 10 gives 11 steps from 0.0 to 1.0, and 0 to 3 stops black at
    // 0.3. The components are drawn in a fixed order, so the same generator state gives the same
    // colour.
    std::uniform_int_distribution<int> tenths(0, 10);
    std::uniform_int_distribution<int> black(0, 3);
    const double c = tenths(rng) / 10.0;
    const double m = tenths(rng) / 10.0;
    const double y = tenths(rng) / 10.0;
    return {c, m, y, black(rng) / 10.0};
}

} // namespace vd
