/*
 * Turns the controls of a window into lines of C++ source text. code_controls() reduces a control
 * to a name, an index and a kind; write_script_code() and load_script_code() each walk that list,
 * so their lines follow the order of the controls. Both get the expression that reaches a control
 * from accessor(), and both put the line from marker() where a list box would need statements of
 * its own. No state is kept between calls.
 */
#include "start/script_code.h"

#include "ui/ui.h"

namespace start {

std::vector<code_control> code_controls(const ui::window& w)
{
    std::vector<code_control> out;
    for (ui::control* c : w.controls()) {
        // A control that no cast below matches keeps the kind none and still gets an entry, so the
        // result has one entry per control. The first matching cast decides, and a class derived
        // from one of these takes its base's kind.
        code_kind k = code_kind::none;
        if (dynamic_cast<ui::text_field*>(c) != nullptr)
            k = code_kind::text;
        else if (dynamic_cast<ui::check_box*>(c) != nullptr)
            k = code_kind::on_off;
        else if (dynamic_cast<ui::radio_button*>(c) != nullptr)
            k = code_kind::radio;
        else if (dynamic_cast<ui::popup_menu*>(c) != nullptr)
            k = code_kind::menu;
        else if (dynamic_cast<ui::list_box*>(c) != nullptr)
            k = code_kind::list;
        out.push_back({c->name(), c->index(), k});
    }
    return out;
}

namespace {

QString quoted(const QString& name)
{
    return '"' + name + '"';
}

QString args(const code_control& c)
{
    // A control outside a set is reached by its name alone. For the name a, no index gives "a" in
    // quotes, and index 3 gives "a", 3.
    return c.index == ui::no_index ? quoted(c.name) : quoted(c.name) + ", " + QString::number(c.index);
}

QString accessor(const code_control& c)
{
    switch (c.kind) {
    case code_kind::text: return "text_field(" + args(c) + ")";
    case code_kind::on_off: return "check_box(" + args(c) + ")";
    case code_kind::radio:
        // Unlike the other kinds, a radio button is written with an index even when it has none:
        // the name side without an index gives radio_button("side", 0).
        return "radio_button(" + quoted(c.name) + ", " + QString::number(c.index == ui::no_index ? 0 : c.index) + ")";
    case code_kind::menu: return "popup(" + args(c) + ")";
    case code_kind::list: return "list_box(" + args(c) + ")";
    case code_kind::none: break;
    }
    return {};
}

QString marker(const code_control& c)
{
    return c.name + "\tR";
}

} // namespace

QStringList write_script_code(const std::vector<code_control>& controls)
{
    QStringList lines;
    for (const code_control& c : controls) {
        switch (c.kind) {
        case code_kind::text: lines << "r.add(" + quoted(c.name) + ", " + accessor(c) + "->text());"; break;
        case code_kind::on_off:
        case code_kind::radio: lines << "r.add(" + quoted(c.name) + ", " + accessor(c) + "->value());"; break;
        case code_kind::menu: lines << "r.add(" + quoted(c.name) + ", " + accessor(c) + "->list_index());"; break;
        case code_kind::list: lines << marker(c); break;
        case code_kind::none: break;
        }
    }
    return lines;
}

QStringList load_script_code(const std::vector<code_control>& controls)
{
    // The head of the generated routine splits a line such as a~1|b~2 into the items a~1 and b~2,
    // then each item into key and value. Its last line, "if (false) {", opens a chain, so that the
    // first control can start with "} else if" just like the later ones.
    QStringList lines = {
        "int i = 0, n = 0;",
        "QString line, key, value; QStringList items, parts;",
        "line = core::fin ? core::fin->read_line() : QString();",
        "items = line.split('|');",
        "for (i = 0, n = int(items.size()); i < n; ++i) {",
        "key = items[i].section('~', 0, 0);",
        "value = items[i].section('~', 1, 1);",
        "value = core::decode_desc(value);",
        "if (false) {",
    };
    for (const code_control& c : controls) {
        // Keys are matched without regard to letter case, as the tools read their records.
        lines << "} else if (key.compare(" + quoted(c.name) + ", Qt::CaseInsensitive) == 0) {";
        // Built before the kind is known. For the kind none accessor() is empty, but the text is
        // then dropped, because that case adds no line; such a control leaves a case line with an
        // empty body.
        const QString refresh = accessor(c) + "->update();";
        switch (c.kind) {
        case code_kind::text: lines << accessor(c) + "->set_text(value);" << refresh; break;
        case code_kind::on_off:
        case code_kind::radio: lines << accessor(c) + "->set_value(core::true_false(value));" << refresh; break;
        case code_kind::menu:
            lines << accessor(c) + "->set_list_index(int(core::number_value(value)));" << refresh;
            break;
        case code_kind::list: lines << marker(c) << refresh; break;
        case code_kind::none: break;
        }
    }
    // The first brace closes the last branch of the chain (the "if (false)" one when there are no
    // controls), the second closes the for loop opened in the head lines.
    lines << "}"
          << "}";
    return lines;
}

} // namespace start
