// The program's Edit menu on every window that shows the menu bar (the tool windows and
// ALBUM DEFAULTS), clear of the windows' own controls.
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <gtest/gtest.h>

#include "common/screenshots.h"
#include "app_window_test.h"
#include "album_window/album_defaults_window.h"
#include "datagen/data_generator_window.h"
#include "imposition/nup/ups_window.h"
#include "pagetools/blank/blank_window.h"
#include "pdftools/analysis_window.h"
#include "pdftools/page_info_window.h"
#include "script/script_window.h"
#include "start/menu_bar.h"

namespace {

class EditMenu : public app_window_test {
protected:
    // Runs before each test: the base fixture's set-up comes first, then the shared menu bar is
    // requested, before a window opens.
    void SetUp() override
    {
        app_window_test::SetUp();
        start::MenuBar1_instance();
    }
};

TEST_F(EditMenu, EveryToolWindowShowsItClearOfItsControls)
{
    // Each entry holds a function, not a window, so a window opens only in its own turn of the
    // loop.
    const std::vector<std::pair<const char*, std::function<ui::window*()>>> windows = {
        {"ups", [this] { return open<imposition::ups>(); }},
        {"blank_page", [this] { return open<pagetools::blank_page>(); }},
        {"pdf_info", [this] { return open<pdftools::pdf_info>(); }},
        {"pdf_analyzer", [this] { return open<pdftools::pdf_analyzer>(); }},
        {"script", [this] { return open<script::script_window>(); }},
        {"data_generator", [this] { return open<datagen::data_generator>(); }},
        {"album_defaults", [this] { return open<album_ui::album_defaults>(); }},
    };
    for (const auto& [name, make] : windows) {
        ui::window* w = make();
        auto* bar = w->frame()->findChild<QMenuBar*>("MenuBar1");
        // ASSERT ends the whole test here, since the lines below dereference the bar; later
        // windows then go unchecked.
        ASSERT_NE(bar, nullptr) << name;
        ASSERT_EQ(bar->actions().size(), 1) << name;
        // Compares pointers: the window must show the very same QMenu object, not one with equal
        // entries.
        EXPECT_EQ(bar->actions().first()->menu(), start::MenuBar1_instance().EditMenu()) << name;
        for (ui::control* c : w->controls()) {
            QWidget* widget = c->widget();
            // geometry() is relative to the parent widget, so only visible direct children of the
            // frame are compared.
            if (widget == nullptr || !widget->isVisible() || widget->parentWidget() != w->frame())
                continue;
            // Touching edges pass: a bar filling rows 0 to 23 clears a control starting at row 24,
            // but not one at 23.
            EXPECT_FALSE(bar->geometry().intersects(widget->geometry()))
                << name << ": the menu bar covers " << widget->objectName().toStdString();
        }
        // std::string makes this compare the text, not the addresses of two literals.
        if (std::string(name) == "pdf_info")
            vexa_test::save_screenshot(w->frame(), "pdf_info_with_edit_menu");
        w->close();
    }
}

} // namespace
