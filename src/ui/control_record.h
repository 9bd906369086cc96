#pragma once
// One row of a window's control table: what a control is, where it sits and how
// it starts. Windows hold their layout as a vector of these, written row for row
// from the window's control table, and ui::window::build() turns them into
// controls in table order (table order is drawing order: later rows lie above).
//
// Positions are in WINDOW coordinates (pixels from the top-left corner of the
// window's content area), also for controls on a tab page, in a group box or
// inside a button; build() converts them for the parent.
//
// Rows are written with the chaining setters:
//
//   record(kind::label, "Label1", 237, 420, 100, 20).caption("PDF Filename").inside("TabPanel1")
//   record(kind::label, "unit_label", 231, 147, 31, 20).member(0).caption("mm").align(align::centre)
//   record(kind::popup_menu, "unit", 161, 58, 130, 20).items({"Change Units to", "mm"}).selected(0)
//   record(kind::timer, "Timer1").runs(timer_mode::once, 100)
//   record(kind::text_field, "sh_wd", 164, 147, 65, 22).caption("320.00").made_by(&length_field::make)
#include <QColor>
#include <QString>
#include <QStringList>
#include <climits>

class QWidget;

namespace ui {

class control;

/// Makes a control of a shared class of the program (a length field is a text
/// field of its own class): the new control with `parent` as its Qt parent.
using control_maker = control* (*)(QWidget* parent);

enum class kind {
    push_button,
    bevel_button, // a push button with a bevelled face; takes dropped files
    check_box,
    radio_button, // a member of a radio set: all rows with one name form the set
    popup_menu,
    text_field,
    text_area,
    label,
    list_box,
    tab_panel,
    progress_bar,
    slider,
    scroll_bar,
    up_down_arrows,
    canvas,
    group_box,
    placard,
    rectangle,
    oval,
    line,
    timer, // not a widget; no position
};

/// Readable name of a kind ("check box"), for messages.
const char* kind_name(kind k);

/// The pixel size of a note of `points` form points: against the forms' 12-point
/// system font, in proportion to the system font of this screen.
int form_font_pixels(int points);

/// The index of a control that is not a member of a set.
inline constexpr int no_index = INT_MIN;

enum class align { standard, left, centre, right };

/// Run modes of a timer, numbered as the program stores them.
enum class timer_mode { off = 0, once = 1, repeating = 2 };

struct control_record {
    ui::kind kind = ui::kind::label;
    QString name{};
    int index = no_index;                         // member of a set: its index
    QString parent{};                             // registered name of the container; empty: the window
    int page = 0;                                 // tab page counted from 1 when `parent` is a tab panel
    int left = 0, top = 0, width = 0, height = 0; // window coordinates
    QString text{};                               // caption or text; list box: headings, tab-separated
    QStringList rows{};                           // popup rows; tab captions
    int value = 0;                                // check box 1 = ticked; radio 1 = chosen; popup row
                                                  // (-1 none); tab shown (from 0); slider, scroll bar,
                                                  // progress bar value
    int minimum = 0, maximum = 100;
    int line_step = 1, page_step = 10;
    bool ticks_below = false; // slider: tick marks along its lower side
    bool visible = true, enabled = true;
    int font_size = 0;        // points; 0: the system's default size
    bool form_points = false; // font_size is in the form's points (form_font_pixels)
    bool bold = false;
    ui::align alignment = ui::align::standard;
    QColor text_color{};     // invalid: the system's
    QColor fill_color{};     // rectangle, oval, canvas background
    QColor border_color{};   // rectangle, oval; line colour of a line
    double border_width = 1; // rectangle/oval border, line thickness
    bool takes_focus = true;
    bool tab_stop = true; // false: a click still gives it the focus, the Tab key passes it by
    bool is_default = false; // push button: Return or Enter presses it
    bool read_only = false;
    bool on_panel_edge = false; // on a tab page: reaches to the panel's own edge, over its frame
    int column_count = 1;    // list box
    QString column_widths{}; // list box: "75,175"
    int x2 = 0, y2 = 0;      // line: end point (start at left, top), window coordinates
    timer_mode mode = timer_mode::off;
    int period = 0;               // timer, milliseconds
    QStringList drop_types{};     // extensions of files accepted when dropped ("pdf")
    control_maker make = nullptr; // a class of the kind's own (derived from its wrapper)

    // Chaining setters for writing tables.
    control_record& member(int i)
    {
        index = i;
        return *this;
    }
    control_record& inside(const QString& container, int tab_page = 0)
    {
        parent = container;
        page = tab_page;
        return *this;
    }
    control_record& caption(const QString& t)
    {
        text = t;
        return *this;
    }
    control_record& items(const QStringList& r)
    {
        rows = r;
        return *this;
    }
    control_record& selected(int v)
    {
        value = v;
        return *this;
    }
    control_record& ticked(bool on = true)
    {
        value = on ? 1 : 0;
        return *this;
    }
    control_record& range(int lo, int hi, int v)
    {
        minimum = lo;
        maximum = hi;
        value = v;
        return *this;
    }
    control_record& steps(int line, int page_)
    {
        line_step = line;
        page_step = page_;
        return *this;
    }
    /// A slider with tick marks along its lower side.
    control_record& with_ticks()
    {
        ticks_below = true;
        return *this;
    }
    control_record& reaches_panel_edge()
    {
        on_panel_edge = true;
        return *this;
    }
    control_record& hidden()
    {
        visible = false;
        return *this;
    }
    control_record& disabled()
    {
        enabled = false;
        return *this;
    }
    control_record& font(int size, bool bold_ = false)
    {
        font_size = size;
        bold = bold_;
        return *this;
    }
    /// A note's size as the forms give it, drawn in proportion to the system font
    /// (form_font_pixels) rather than in the screen's points.
    control_record& form_font(int size)
    {
        font_size = size;
        form_points = true;
        return *this;
    }
    /// The window's default button: a Return or Enter that no control takes presses it.
    control_record& default_button()
    {
        is_default = true;
        return *this;
    }
    control_record& align(ui::align a)
    {
        alignment = a;
        return *this;
    }
    control_record& color(const QColor& c)
    {
        text_color = c;
        return *this;
    }
    control_record& fill(const QColor& c)
    {
        fill_color = c;
        return *this;
    }
    control_record& border(const QColor& c, double w = 1)
    {
        border_color = c;
        border_width = w;
        return *this;
    }
    control_record& no_focus()
    {
        takes_focus = false;
        return *this;
    }
    control_record& no_tab_stop()
    {
        tab_stop = false;
        return *this;
    }
    control_record& locked()
    {
        read_only = true;
        return *this;
    }
    control_record& columns(int n, const QString& widths = {})
    {
        column_count = n;
        column_widths = widths;
        return *this;
    }
    control_record& to(int x, int y)
    {
        x2 = x;
        y2 = y;
        return *this;
    }
    control_record& runs(timer_mode m, int ms)
    {
        mode = m;
        period = ms;
        return *this;
    }
    control_record& accepts(const QStringList& extensions)
    {
        drop_types = extensions;
        return *this;
    }
    /// Made by `maker`, whose class must derive from the kind's wrapper.
    control_record& made_by(control_maker maker)
    {
        make = maker;
        return *this;
    }
};

/// Starts a row: kind, name and place in window coordinates.
inline control_record record(kind k, const QString& name, int left = 0, int top = 0, int width = 0, int height = 0)
{
    control_record r;
    r.kind = k;
    r.name = name;
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    return r;
}

/// The window's own settings.
struct window_record {
    QString title{};
    int width = 900, height = 600;
    bool minimise_box = true; // tool windows have close and minimise boxes
    bool close_box = true;    // false: closed by its own buttons only
    bool visible = true;      // false: shown by its opener (modal dialogs)
    bool resizable = false;   // true: the user sizes it, from 64 x 64 up, with a maximise box
};

} // namespace ui
