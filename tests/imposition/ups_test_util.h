#pragma once
// Shared set-up of the n-up window tests: a fresh program state in millimetres,
// a data folder of its own, and the window opened through the test fixture.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <functional>
#include <vector>

#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "dialogs/input_dialogs.h"
#include "imposition/nup/ups_window.h"
#include "nup_writer_test_support.h" // QString printing, inputs made with the engine

namespace ups_test {

class ups_window_test : public window_test {
protected:
    vexa_test::temp_dir data;

    void SetUp() override
    {
        window_test::SetUp();
        core::reset_program_state();
        core::pref_unit = "mm";
        core::copyright_text = "(c) notice";
        core::plate_desc_file = QString::fromStdString((data / "plate_desc.txt").string());
    }

    void TearDown() override
    {
        window_test::TearDown();
        core::fin.reset();
        core::script_file_out.reset();
        core::reset_program_state();
    }

    imposition::ups* open_ups() { return open<imposition::ups>(); }

    /// A sheet preset record "name:key:value" lines joined by CR, as start-up holds it.
    static QString preset(const QString& name, const QStringList& key_values)
    {
        QStringList lines;
        for (qsizetype i = 0; i + 1 < key_values.size(); i += 2)
            lines << name + ":" + key_values[i] + ":" + key_values[i + 1];
        return lines.join('\r');
    }

    /// Plate presets "B1" (700 x 1000), "b1" (300 x 400, and a line "PL_HT" of another
    /// letter case) and "none" (100 x 200): names and keys that differ only in case.
    static void use_letter_case_plate_presets()
    {
        core::plate_names = {"B1", "b1", "none"};
        core::plate_settings = {preset("B1", {"pl_wd", "700", "pl_ht", "1000"}),
                                preset("b1", {"pl_wd", "300", "pl_ht", "400", "PL_HT", "999"}),
                                preset("none", {"pl_wd", "100", "pl_ht", "200"})};
    }

    /// Three plate presets of which the second gives only a width and the third its
    /// height before its width.
    static void use_partial_plate_presets()
    {
        core::plate_names = {"Big", "Wide", "Turned"};
        core::plate_settings = {
            preset("Big", {"type", "plate", "pref_unit", "mm", "pl_wd", "400", "pl_ht", "300", "pl_o", "40", "pl_g", "10"}),
            preset("Wide", {"type", "plate", "pref_unit", "cm", "pl_wd", "50"}),
            preset("Turned", {"type", "plate", "pl_ht", "200", "pl_wd", "100"})};
    }

    /// A plate preset sets only the lengths it gives, the caption only with a height;
    /// "None" clears the caption and keeps the lengths (a window opened on
    /// use_partial_plate_presets(); `plate_of` reads the window's plate lengths).
    template <class Window, class Read>
    static void expect_partial_plate_presets_kept(Window* w, Read plate_of)
    {
        w->menu("plate_names")->set_list_index(1);
        w->menu("plate_names")->set_list_index(2);
        EXPECT_EQ(w->label("plate_label")->text(), "400.00x300.00");
        const auto wide = plate_of(w);
        EXPECT_DOUBLE_EQ(wide.pl_x, 500);
        EXPECT_DOUBLE_EQ(wide.pl_y, 300);
        EXPECT_DOUBLE_EQ(wide.pl_o, 40);
        EXPECT_DOUBLE_EQ(wide.pl_g, 10);
        w->menu("plate_names")->set_list_index(3);
        EXPECT_EQ(w->label("plate_label")->text(), "x200.00");
        EXPECT_DOUBLE_EQ(plate_of(w).pl_x, 100);
        w->menu("plate_names")->set_list_index(0);
        EXPECT_EQ(w->label("plate_label")->text(), "");
        EXPECT_DOUBLE_EQ(plate_of(w).pl_y, 200);
        EXPECT_DOUBLE_EQ(plate_of(w).pl_o, 40);
    }
    template <class Window>
    static void expect_partial_plate_presets_kept(Window* w)
    {
        expect_partial_plate_presets_kept(w, [](Window* x) { return x->settings(); });
    }

    /// A mark-type box, its named handler, a type ticked before it (which it unticks) and
    /// what it then shows: the caption of "opalabel1", the text of "s_margin" and the
    /// unit label beside that field.
    template <class Window>
    struct mark_kind {
        const char* box;
        void (Window::*handler)();
        const char* before;
        const char* caption;
        const char* s_margin;
        const char* unit;
    };

    /// Each mark type answers through its named handler, called by name and reached by
    /// the box's tick alike; "Place Template" ends ticked and shown, and hides when the
    /// type is unticked. `unit_index` is the unit label beside "s_margin".
    template <class Window>
    static void expect_mark_kinds(Window* w, const std::vector<mark_kind<Window>>& kinds, int unit_index)
    {
        for (const auto& k : kinds) {
            const auto expect_kind = [&](const char* how) {
                EXPECT_FALSE(w->box(k.before)->value()) << k.box << how;
                EXPECT_EQ(w->label("opalabel1")->text(), k.caption) << k.box << how;
                EXPECT_EQ(w->field("s_margin")->text(), k.s_margin) << k.box << how;
                EXPECT_EQ(w->unit_label(unit_index)->text(), k.unit) << k.box << how;
                EXPECT_TRUE(w->box("place_template")->value() && w->box("place_template")->isVisible())
                    << k.box << how;
            };
            ui::check_box* box = w->box(k.box);
            const std::function<void()> wired = box->on_action;
            w->box(k.before)->set_value(true);
            box->on_action = nullptr; // the handler alone, called by name
            box->set_value(true);
            (w->*k.handler)();
            expect_kind(" by name");
            box->on_action = wired;
            box->set_value(false);
            EXPECT_FALSE(w->box("place_template")->isVisible()) << k.box;
            w->box(k.before)->set_value(true);
            box->set_value(true);
            expect_kind(" by its tick");
            box->set_value(false);
        }
    }

    /// "Label39" (Plate) and "Label40" (Job) answer through their named handlers, called
    /// by name and reached by a press on the label alike: each edits its text in the text
    /// dialog and wants no more of the press; "Plate" only while its text is enabled. The
    /// job text ends as the last press left it.
    template <class Window>
    void expect_description_labels(Window* w, bool (Window::*plate)(), bool (Window::*job)())
    {
        const auto answer = [this](const QString& text) {
            answers.modal_actions.push_back([text](ui::window& d) {
                auto& input = dynamic_cast<dialogs::get_input&>(d);
                input.TextArea1()->set_text(text);
                input.PushButton1()->push();
            });
        };
        const struct {
            const char* label;
            bool (Window::*handler)();
            const char* field;
        } rows[] = {{"Label39", plate, "plate_desc"}, {"Label40", job, "job_desc"}};
        w->field("plate_desc")->setEnabled(true);
        for (const auto& r : rows) {
            answer("by name");
            EXPECT_FALSE((w->*r.handler)()) << r.label;
            EXPECT_EQ(w->field(r.field)->text(), "by name") << r.label;
            answer("by the press");
            EXPECT_FALSE(w->label(r.label)->on_mouse_down(3, 4)) << r.label;
            EXPECT_EQ(w->field(r.field)->text(), "by the press") << r.label;
        }
        w->field("plate_desc")->setEnabled(false);
        const qsizetype modals = answers.texts("modal").size();
        EXPECT_FALSE((w->*plate)());
        EXPECT_EQ(answers.texts("modal").size(), modals) << "a disabled plate text is not edited";
    }

    /// One of the window's controls and the handler its event reaches: `change` sets it to
    /// its second value or back to its first, `unwire` unhooks the event, `state` reads
    /// what the handler sets.
    template <class Window>
    struct named_handler {
        const char* name;
        std::function<void(bool second)> change;
        std::function<void()> unwire;
        void (Window::*handler)();
        std::function<QString()> state;
    };

    /// Each control's change reaches its handler, and the handler called by name does the
    /// same: the change made while unhooked shows only once the handler runs.
    template <class Window>
    static void expect_named_handlers(Window* w, const std::vector<named_handler<Window>>& rows)
    {
        for (const named_handler<Window>& r : rows) {
            const QString first = r.state();
            r.change(true); // through the control's own event
            const QString second = r.state();
            EXPECT_NE(second, first) << r.name;
            r.unwire(); // the handler alone, called by name
            r.change(false);
            EXPECT_EQ(r.state(), second) << r.name;
            (w->*r.handler)();
            EXPECT_EQ(r.state(), first) << r.name;
        }
    }

    /// The columns field's row, with "2" rows: filled, it lets "Auto Sheet Size" be ticked.
    template <class Window>
    static named_handler<Window> columns_row(Window* w)
    {
        w->field("rows")->set_text("2");
        return {"columns", [w](bool second) { w->field("columns")->set_text(second ? "3" : ""); },
                [w] { w->field("columns")->on_text_change = nullptr; }, &Window::columns_TextChange,
                [w] { return QString::number(w->box("auto")->isEnabled()); }};
    }

    /// "Save Desc." (PushButton6) writes the job and plate texts to the saved file and
    /// "Load Desc." (PushButton7) reads the job text back, each by its named handler and
    /// by the button's press alike.
    template <class Window>
    void expect_description_buttons(Window* w, void (Window::*save)(), void (Window::*load)())
    {
        const auto saved = [] {
            QFile file(core::plate_desc_file);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const auto write = [](const QByteArray& text) {
            QFile file(core::plate_desc_file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        w->field("plate_desc")->set_text("plate");
        for (const bool by_name : {true, false}) {
            const QString job = by_name ? "by name" : "by the press";
            SCOPED_TRACE(job.toStdString());
            QFile::remove(core::plate_desc_file);
            w->field("job_desc")->set_text(job);
            if (by_name)
                (w->*save)();
            else
                w->push_button("PushButton6")->push();
            EXPECT_EQ(saved(), job + "|plate");
            write(("loaded " + job + "|x").toUtf8());
            w->field("job_desc")->set_text(QString());
            if (by_name)
                (w->*load)();
            else
                w->push_button("PushButton7")->push();
            EXPECT_EQ(w->field("job_desc")->text(), "loaded " + job);
        }
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    }
};

/// The window's controls in the order they were made, a unit label with its index
/// ("unit_label5").
inline std::string made_in_order(const ui::window& w)
{
    QStringList made;
    for (const ui::control* c : w.controls())
        made << (c->name() == "unit_label" ? c->name() + QString::number(c->index()) : c->name());
    return made.join(' ').toStdString();
}

/// Whether a click just above a field's lower edge reaches the field itself (and no
/// control drawn over it).
inline bool takes_clicks_along_its_lower_edge(QWidget* field)
{
    const QPoint strip(field->geometry().center().x(), field->geometry().bottom() - 1);
    return field->parentWidget()->childAt(strip) == field;
}

} // namespace ups_test

