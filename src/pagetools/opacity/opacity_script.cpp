// The script step of the opacity tool: "opacity" and its five items.
#include "core/script_values.h"
#include "pagetools/opacity/opacity_window.h"

namespace pagetools {

void opacity::write_record(toolkit::script_record& record) const
{
    record.add("stroke_opacity_value", stroke_opacity_value()->text());
    record.add("fill_opacity_value", fill_opacity_value()->text());
    record.add("same_value", same_value()->value());
    record.add("ex_pages", ex_pages()->text());
    QStringList flags;
    for (int k = 0; k <= 3; ++k)
        flags << core::one_zero(sides(k)->value());
    record.add("sides", flags.join(','));
}

void opacity::read_record(const toolkit::script_record& record)
{
    // The controls' handlers act on one another, so the items are applied in an
    // order that gives the run what was recorded: both values with "Same Opacity"
    // off (else the second value would overwrite the first), then the box, then
    // the page buttons, whose handler fills the page field, and the recorded page
    // list last.
    const auto value = [&](const char* key) { return record.value(key); };
    const bool same = value("same_value") ? core::true_false(*value("same_value")) : same_value()->value();
    same_value()->set_value(false);
    if (auto v = value("stroke_opacity_value"))
        stroke_opacity_value()->set_text(*v);
    if (auto v = value("fill_opacity_value"))
        fill_opacity_value()->set_text(*v);
    same_value()->set_value(same);
    if (auto v = value("sides")) {
        const QStringList parts = v->split(',');
        for (int j = 0; j < parts.size() && j <= 3; ++j)
            sides(j)->set_value(core::true_false(parts[j]));
    }
    if (auto v = value("ex_pages"))
        ex_pages()->set_text(*v);
    for (ui::control* c : controls())
        if (c->widget() != nullptr)
            c->widget()->repaint();
}

} // namespace pagetools
