// Every window of the program, as it opens: each caption the user reads fits its
// control at the window's font and shows its ampersands as the layout rules say
// (ui::check_captions), and each control lies where its table puts it
// (ui::check_layout); tools that hide the replay's OK button hide it.
#include <QApplication>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>

#include "app/all_tools.h"
#include "app_window_test.h"
#include "album_window/album_defaults_window.h"
#include "album_window/album_name_dialog.h"
#include "album_window/page_description_dialog.h"
#include "core/cmyk_values.h"
#include "dialogs/defaults_window.h"
#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "dialogs/input_dialogs.h"
#include "pdftools/pdf_view_window.h"
#include "pdftools/sql_export/sql_window.h"
#include "start/main_menu.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"
#include "ui/check_captions.h"
#include "ui/check_layout.h"

namespace {

class CaptionFit : public app_window_test {
protected:
    void SetUp() override
    {
        app_window_test::SetUp();
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.path().string()));
        core::start_program();
        toolkit::clear_tools();
        register_all_tools();
    }
    void TearDown() override
    {
        app_window_test::TearDown();
        toolkit::clear_tools();
        qunsetenv("XDG_DATA_HOME");
    }

    // The problems of one window, each line led by its title.
    static QStringList problems_of(ui::window& w)
    {
        QStringList problems = ui::check_layout(w) + ui::check_captions(w);
        for (QString& line : problems)
            line.prepend(w.frame()->windowTitle() + ": ");
        return problems;
    }
};

struct dialog_case {
    const char* name;
    std::function<ui::window*()> make;
};

TEST_F(CaptionFit, EveryCaptionOfEveryWindowFitsAndShowsItsAmpersands)
{
    QStringList problems;
    // The start window and every tool of its grid.
    start::main_menu* start_window = start::main_menu_instance();
    keep(start_window);
    ASSERT_TRUE(wait_until([&] { return start_window->engine_ready(); }));
    problems << problems_of(*start_window);
    for (const start::tool_button& b : start::tool_buttons()) {
        const toolkit::tool_entry* entry = toolkit::find_tool(b.tool);
        ASSERT_NE(entry, nullptr) << b.tool.toStdString();
        QPointer<ui::window> w = entry->open();
        ASSERT_FALSE(w.isNull()) << b.tool.toStdString();
        keep(w);
        problems << problems_of(*w);
        if (auto* ok = w->find<ui::push_button>("script_button"))
            if (ok->isVisible())
                problems << w->frame()->windowTitle() + ": shows the replay's " + ok->text() + " button";
        w->close();
        flush();
    }
    // The windows the tools open for their questions and settings.
    const std::vector<dialog_case> dialogs = {
        {"album name", [] { return new album_ui::get_album_name("3", "4"); }},
        {"page description", [] { return new album_ui::get_album_desc(); }},
        {"album defaults", [] { return new album_ui::album_defaults(); }},
        {"jpeg to pdf", [] { return toolkit::find_tool("jpeg_pdf")->open(); }},
        {"pdf view", [] { return pdftools::pdf_view_instance(); }},
        {"sql to tsv", [] { return new pdftools::get_sql(); }},
        {"cmyk values", [] { return new core::cmyk_values(); }},
        {"input", [] { return new dialogs::get_input(); }},
        {"variables", [] { return new dialogs::get_variables(); }},
        {"user input", [] { return new dialogs::get_user_input(); }},
    };
    for (const dialog_case& d : dialogs) {
        QPointer<ui::window> w = d.make();
        ASSERT_FALSE(w.isNull()) << d.name;
        keep(w);
        if (!w->is_open())
            w->open();
        problems << problems_of(*w);
        w->close();
        flush();
    }
    for (const dialogs::help_entry& entry : dialogs::help_catalogue()) {
        auto* w = new dialogs::help_window(entry);
        keep(w);
        w->open();
        problems << problems_of(*w);
        w->close();
        flush();
    }
    problems.removeDuplicates();
    EXPECT_EQ(problems.join('\n').toStdString(), "");
}

} // namespace
