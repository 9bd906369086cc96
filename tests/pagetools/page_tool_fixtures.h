#pragma once
// What every page-tool test shares: the window-test fixture with a temporary folder,
// input files for the blank, rotate and opacity tests, and ways to look at what the
// tools wrote (page sizes and rotation read back with the engine, pages rendered with
// pdftoppm, qpdf --check).
#include <QColor>
#include <QEvent>
#include <QWidget>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

#include "common/focus_chain.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "toolkit/tool_window.h"
#include "start/tool_grid.h"

namespace pagetools_test {

// Counts the times the widget it is installed on is shown.
class show_counter : public QObject {
public:
    int shown = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

// One page of a made input: a white page with a red square in the lower-left
// quarter of its box (the asymmetric mark), unless `content` is given.
struct page_spec {
    double width = 200, height = 300;
    int rotate = 0;
    std::optional<engine::rect> crop{};
    std::function<void(engine::pdf_engine&, double w, double h)> content{};
};

QString make_pdf(const QString& path, const std::vector<page_spec>& pages);
QString make_pdf(const QString& path, int page_count, const page_spec& page = {});
/// A file that is no PDF.
QString make_broken(const QString& path);

// What an output holds, read back with the engine.
struct page_info {
    double media_width = 0, media_height = 0;
    int rotate = 0;
};
std::vector<page_info> read_pages(const QString& path);

/// A page rendered with pdftoppm at `dpi`, as it is shown (rotation applied).
QImage render(const QString& pdf, int page, int dpi = 18);
/// The colour at a point given as fractions of the rendered page from its
/// top-left corner.
QColor colour_at(const QImage& image, double fx, double fy);
bool is_red(const QColor& c);
bool is_white(const QColor& c);

/// Presses HELP on `tool` and returns the title of the help window `help_name`
/// it shows (closed again at once); empty when none showed.
QString help_title(toolkit::tool_window* tool, const QString& help_name);

/// Each control reached through its accessor is the control of that name.
void expect_members_named(const std::vector<std::pair<const char*, QWidget*>>& controls);

/// What the window's writer member (write_pdf, or another of the same form) writes for
/// `input` as the file being processed, with the window's choices as they stand.
template <class Window, class Writer = decltype(&Window::write_pdf)>
toolkit::write_result written_for(Window* w, const QString& input, Writer writer = &Window::write_pdf)
{
    w->pdf_in = input;
    toolkit::reporter report;
    return (w->*writer)(report, QStringList{input});
}

/// True when qpdf --check finds nothing wrong.
bool qpdf_clean(const QString& pdf);

/// One control of a window's form as its table gives it.
struct placed {
    const char* name;
    int index;           // ui::no_index when not a member of a set
    const char* caption; // nullptr: a menu, list or picture, or a text set on opening
    int left, top, width, height;
};
/// Checks that `rows` hold each control of `table` in its place with its caption.
void expect_placed(const std::vector<ui::control_record>& rows, const std::vector<placed>& table);
/// The names of `w`'s controls in the order they were made, joined by blanks.
std::string made_in_order(const ui::window& w);

/// Chooses "Custom" in `picker` as a replay does (no dialog, so no colour): `colour`
/// keeps `kept`, the side's opacity field and slider are open again at "100" and its
/// width field reads "0.25" again, whatever was typed there.
void expect_custom_without_colour(ui::popup_menu* picker, ui::text_field* colour, const QString& kept,
                                  ui::text_field* opacity, ui::slider* slider, ui::text_field* width);

/// A window test with a temporary folder and the program state reset.
// Counts the times a widget is shown.
class show_count : public QObject {
public:
    explicit show_count(QWidget* widget) { widget->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

class page_tool_test : public window_test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString path(const QString& name) const;
    /// Writes a one-step script holding `line` and makes it the replayed script.
    void replay(const QString& line);

    /// After `register_tool`, the start window's button `word` opens the tool (listed
    /// among the open windows while it is open, off the list once closed) and so does a
    /// script step `word`.
    template <class tool>
    void expect_start_button_and_script_word_open(void (*register_tool)(), const QString& word)
    {
        toolkit::clear_tools();
        register_tool();
        ASSERT_TRUE(start::has_tool_button(word));
        bool listed = false;
        QPointer<tool> shown;
        QTimer::singleShot(0, [&] {
            shown = ui::existing_instance<tool>();
            listed = core::open_windows.contains(word);
            if (shown)
                shown->close();
        });
        start::open_tool(word); // returns when the window has closed
        EXPECT_TRUE(listed);
        EXPECT_FALSE(shown.isNull() && !shown->is_closed());
        EXPECT_FALSE(core::open_windows.contains(word)) << "closing takes the tool off the list";
        flush();

        QPointer<toolkit::tool_window> w = toolkit::open_tool_window(word);
        ASSERT_TRUE(w);
        keep(w);
        EXPECT_NE(dynamic_cast<tool*>(w.data()), nullptr);
        toolkit::clear_tools();
    }

    vexa_test::temp_dir dir_;
};

/// A page-tool test in millimetres with no sheet presets, so that the windows open on
/// their built-in sizes; the presets are cleared again afterwards.
class built_in_sizes_test : public page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        core::pref_unit = "mm";
        core::sheet_names.clear();
        core::sheet_settings.clear();
    }
    void TearDown() override
    {
        core::sheet_names.clear();
        core::sheet_settings.clear();
        page_tool_test::TearDown();
    }
};

using vexa_test::expect_focus_order;

} // namespace pagetools_test
