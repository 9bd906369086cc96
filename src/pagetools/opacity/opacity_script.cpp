// The script step of the opacity tool: "opacity" and its five items.
#include "core/script_values.h"
#include "pagetools/opacity/opacity_window.h"

namespace pagetools {

void opacity::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, opacity_table(), record);
}

void opacity::read_record(const toolkit::script_record& record)
{
    // The controls' handlers act on one another, so the items are applied in an
    // order that gives the run what was recorded: both values with "Same Opacity"
    // off (else the second value would overwrite the first), then the box, then
    // the page buttons, whose handler fills the page field, and the recorded page
    // list last.
    const auto apply = [&](const char* key) {
        if (auto v = record.value(key))
            toolkit::apply_item(*this, opacity_table(), {key, *v});
    };
    const auto same = record.value("same_value");
    const bool keep_same = same ? core::true_false(*same) : same_value()->value();
    same_value()->set_value(false);
    apply("stroke_opacity_value");
    apply("fill_opacity_value");
    same_value()->set_value(keep_same);
    apply("sides");
    apply("ex_pages");
    for (ui::control* c : controls())
        if (c->widget() != nullptr)
            c->widget()->repaint();
}

} // namespace pagetools
