#pragma once
// Shared set-up of the n-up window tests: a fresh program state in millimetres,
// a data folder of its own, and the window opened through the test fixture.
#include <QCoreApplication>
#include <QDir>

#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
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

