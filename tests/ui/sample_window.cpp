/*
 * Builds a window from a static table of control records and gives its controls handlers that
 * append a "control event" text to calls. The constructor passes the table to build, and wire
 * finds the controls again by name to set their handlers. Tests act on a control and then count
 * its texts by exact match, so a control's name in the table, in its accessor and in the logged
 * text must change together. Some handlers also return a value, which decides what the control
 * does with the key, click or press.
 */
#include "sample_window.h"

using ui::kind;
using ui::record;

// Every record placed inside another names one that stands higher in the table. Positions are the
// window's, not the container's: the progress bar at x 263 lies 11 from the left edge of
// action_button at 252. Pages given to inside count from 1, while the tab panel's value counts
// from 0, so tests call set_value(1) to reach page 2.
const std::vector<ui::control_record>& sample_window::layout()
{
    // Made on the first call and kept for the program's life, so the returned reference stays
    // valid for every window built from it.
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        record(kind::tab_panel, "TabPanel1", 50, 29, 800, 525).items({"SETTINGS", "MORE"}),
        record(kind::label, "copyright_label", 705, 560, 141, 20).caption("(c)").align(ui::align::right),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        // page 1
        record(kind::bevel_button, "action_button", 252, 452, 396, 78)
            .caption("Impose Pages")
            .inside("TabPanel1", 1)
            .no_focus()
            .accepts({"pdf"}),
        record(kind::progress_bar, "progress", 263, 504, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::label, "Label11", 252, 533, 396, 20)
            .caption("Drop pdf files into the above button")
            .inside("TabPanel1", 1)
            .font(11)
            .align(ui::align::centre),
        record(kind::check_box, "cut_marks", 62, 88, 120, 20).caption("Cut Marks").ticked().inside("TabPanel1"),
        record(kind::popup_menu, "units", 161, 58, 130, 20)
            .items({"Change Units to", "mm", "in", "cm"})
            .selected(0)
            .inside("TabPanel1"),
        record(kind::text_field, "rows", 568, 114, 60, 22).caption("2").inside("TabPanel1").align(ui::align::right),
        record(kind::label, "Label41", 454, 72, 86, 20).caption("Centre Page").inside("TabPanel1"),
        record(kind::label, "unit_label", 231, 147, 31, 20).member(0).caption("mm").inside("TabPanel1"),
        record(kind::label, "unit_label", 231, 178, 31, 20).member(1).caption("mm").inside("TabPanel1"),
        record(kind::group_box, "GroupBox1", 254, 344, 395, 40).inside("TabPanel1"),
        record(kind::radio_button, "sides", 265, 354, 83, 20).member(3).caption("Selected").inside("GroupBox1"),
        record(kind::radio_button, "sides", 352, 354, 94, 20).member(0).caption("Odd Pages").inside("GroupBox1"),
        record(kind::radio_button, "sides", 447, 354, 100, 20).member(1).caption("Even Pages").inside("GroupBox1"),
        record(kind::radio_button, "sides", 549, 354, 95, 20)
            .member(2)
            .caption("All Pages")
            .ticked()
            .inside("GroupBox1"),
        record(kind::slider, "opacity", 62, 300, 150, 20).range(0, 100, 100).steps(1, 20).inside("TabPanel1"),
        record(kind::up_down_arrows, "arrows", 220, 300, 13, 23).inside("TabPanel1"),
        record(kind::placard, "Placard1", 450, 280, 200, 50).inside("TabPanel1"),
        record(kind::label, "placard_label", 460, 290, 180, 20).caption("On a placard").inside("Placard1"),
        // page 2
        record(kind::list_box, "file_list", 60, 70, 300, 160)
            .caption("Name\tPages")
            .columns(2, "200,100")
            .inside("TabPanel1", 2)
            .accepts({"pdf", "jpg"}),
        record(kind::text_area, "notes", 400, 70, 300, 100).caption("first line").inside("TabPanel1", 2),
        record(kind::canvas, "preview", 60, 250, 200, 200).inside("TabPanel1", 2).fill(Qt::white),
        record(kind::scroll_bar, "scroller", 262, 250, 16, 200).range(0, 10, 0).inside("TabPanel1", 2),
        record(kind::rectangle, "color_box", 400, 250, 120, 120)
            .fill(Qt::white)
            .border(Qt::black)
            .inside("TabPanel1", 2),
        record(kind::oval, "Oval1", 540, 250, 60, 40).fill(Qt::yellow).inside("TabPanel1", 2),
        record(kind::line, "box_line", 400, 400, 0, 0).member(0).to(600, 400).border(Qt::red, 2).inside("TabPanel1", 2),
        record(kind::line, "box_line", 600, 380, 0, 0).member(1).to(600, 500).inside("TabPanel1", 2),
    };
    return rows;
}

sample_window::sample_window()
{
    // Called from this body, when the base class and the members are complete: a virtual call made
    // during the build reaches the overrides of this class, and calls is ready to be written to.
    build({.title = "SAMPLE"}, layout());
}

// The handlers capture this and write to its lists, so they must not run after the window is gone.
// Each name looked up here has to be in the layout, because the result is used at once.
void sample_window::wire()
{
    help_button()->on_action = [this] { calls << "help_button Action"; };
    action_button()->on_action = [this] { calls << "action_button Action"; };
    // The files arrive already filtered by the types the layout accepts: of b.PDF, a.txt and c.pdf
    // only the first and last get here. Each drop replaces the list of the one before.
    action_button()->on_drop_object = [this](const QStringList& files) {
        calls << "action_button DropObject";
        dropped = files;
    };
    cut_marks()->on_action = [this] { calls << "cut_marks Action"; };
    units()->on_change = [this] { calls << "units Change"; };
    // r is captured by value, since the loop variable ends with each pass. The number logged is
    // the member number, not the place in the table: "Selected" comes first there but logs 3.
    for (ui::radio_button* r : members<ui::radio_button>("sides"))
        r->on_action = [this, r] { calls << QString("sides Action %1").arg(r->index()); };
    rows()->on_text_change = [this] { calls << "rows TextChange"; };
    // True refuses the key. Typing "4x" after "3" leaves "34": both keys are logged here, but only
    // the 4 brings a TextChange.
    rows()->on_key_down = [this](const QString& key) {
        calls << "rows KeyDown " + key;
        return key == "x"; // the window refuses x
    };
    notes()->on_text_change = [this] { calls << "notes TextChange"; };
    Label41()->on_mouse_down = [this](int, int) {
        calls << "Label41 MouseDown";
        return true;
    };
    file_list()->on_change = [this] { calls << "file_list Change"; };
    file_list()->on_cell_text_change = [this](int row, int column) {
        calls << QString("file_list CellTextChange %1 %2").arg(row).arg(column);
    };
    // Columns count from 0. True takes the click, so the row is not selected: with row 1 selected,
    // a click on cell 0 1 leaves it so, and one on cell 0 0 selects row 0.
    file_list()->on_cell_click = [this](int row, int column, int, int) {
        calls << QString("file_list CellClick %1 %2").arg(row).arg(column);
        return column == 1; // the second column is handled by the window
    };
    opacity()->on_value_changed = [this] { calls << "opacity ValueChanged"; };
    scroller()->on_value_changed = [this] { calls << "scroller ValueChanged"; };
    arrows()->on_up = [this] { calls << "arrows Up"; };
    arrows()->on_down = [this] { calls << "arrows Down"; };
    preview()->on_paint = [this](QPainter&) { calls << "preview Paint"; };
    // True takes the press, so moves until the release are logged as MouseDrag and not as
    // MouseMove. The drag and move texts differ for this reason.
    preview()->on_mouse_down = [this](int x, int y) {
        calls << QString("preview MouseDown %1 %2").arg(x).arg(y);
        return true;
    };
    preview()->on_mouse_drag = [this](int x, int y) { calls << QString("preview MouseDrag %1 %2").arg(x).arg(y); };
    preview()->on_mouse_up = [this](int x, int y) { calls << QString("preview MouseUp %1 %2").arg(x).arg(y); };
    preview()->on_mouse_move = [this](int x, int y) { calls << QString("preview MouseMove %1 %2").arg(x).arg(y); };
    TabPanel1()->on_change = [this] { calls << "TabPanel1 Change"; };
    Timer1()->on_action = [this] { calls << "Timer1 Action"; };
}
