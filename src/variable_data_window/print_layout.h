#pragma once
// The PRINT LAYOUT page of the VARIABLE DATA window: the card grid on the sheet.
//
// The arithmetic is headless (lengths in the preferred unit, as the fields hold them);
// `print_layout` is the page's window half: the LAYOUT switch, sheet presets, "<>",
// "Switch", "Maximum" with "Auto Rotate" and "Variable Height", the registration-mark
// defaults, Cut && Stack, the angle list and the Template button. The Template button
// measures its file on an engine object of its own, so it never frees the document the
// template view shows or a run uses.
#include "ui/control_record.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace vd {

class variable_data_window;

/// The largest number of cards of size `size`, `gap` apart, that fit `length`; an exact
/// fit counts. 0 when no card fits or when a card and its gap have no length (the count
/// would never end); at most max_fit_count.
long long fit_count(double length, double size, double gap);
inline constexpr long long max_fit_count = 10000;

/// What the registration mark keeps free across (or up) the print area: twice its size
/// plus its offset, cut to whole units; below 1 it counts 0.
double registration_allowance(double size, double offset);

/// The page's lengths, read as numbers (an empty field reads 0).
struct grid_values {
    double sheetx = 0, sheety = 0, printx = 0, printy = 0;
    double cardx = 0, cardy = 0, gutterx = 0, guttery = 0;
    double marginl = 0, marginb = 0, bleed = 0;
    double rm_width = 0, rm_height = 0, rm_offset = 0;
    double cols = 1, rows = 1;
};

/// Margins that centre `cols` x `rows` cards on the sheet, and the largest gutters with
/// which they still fit the print area ("0.00" for a single column or row).
struct centring {
    QString marginl, marginb, max_x, max_y;
};
centring centre_grid(const grid_values& g);

/// With "Auto Rotate": true when the sheet turned a quarter holds strictly more cards.
bool turned_holds_more(const grid_values& g);

/// "Maximum" on a fixed sheet: the counts that fit the print area less the registration
/// allowance, the grid centred on the sheet, the gutter hints.
struct maximum_grid_result {
    long long cols = 0, rows = 0;
    centring texts;
};
maximum_grid_result fixed_sheet_maximum(const grid_values& g);

/// "Maximum" with "Variable Height": the counts that fit the sheet, the bottom margin
/// grown by half a gutter and the bleed from `margin_from` (what the field holds, so each
/// press grows it again), the sheet height cut to the grid.
struct variable_height_result {
    long long cols = 0, rows = 0;
    QString marginl, marginb, sheety;
};
variable_height_result variable_height_maximum(const grid_values& g, double margin_from);

/// A dropped card template with a grid already set: the margins raised to hold the
/// registration mark, the sheet (and print area) sized around the grid. `card_w` and
/// `card_h` are the template page's size in points.
struct sheet_around_grid {
    QString marginl, marginb, sheetx, sheety;
};
sheet_around_grid sheet_around(const grid_values& g, double card_w, double card_h, const QString& unit);

/// The size of page 1 of a PDF as it is shown (crop box, else media box; a quarter turn
/// swaps the sides), in points, read on an engine object of its own; nothing when the
/// file does not open.
struct card_size {
    double width = 0, height = 0;
};
/// `why`, when given, takes the engine's reason a file did not open.
std::optional<card_size> template_card_size(const QString& pdf, std::string* why = nullptr);

/// The sheet and print sizes of a sheet preset of the program's lists, in `unit` (the
/// window's unit; empty: the preferred unit): sheetx, sheety, printx, printy, each only
/// when the preset names it; empty texts for "Custom"; nothing when the lists hold no
/// such preset.
using preset_sizes = std::array<std::optional<QString>, 4>;
std::optional<preset_sizes> sheet_preset_sizes(const QString& name, const QString& unit = {});

/// The controls of the page, for the window's layout table.
const std::vector<ui::control_record>& print_layout_records();

/// The window half of the page.
class print_layout {
public:
    explicit print_layout(variable_data_window& w) : w_(w) {}
    void wire();
    /// Fills the preset menu: "Custom", then the program's sheet presets; the first
    /// preset is loaded.
    void init_defaults();

    void layout_Action();
    /// The menu's change: the chosen entry's preset is loaded (nothing while no entry is).
    void set_names_Change();
    /// Applies the preset named `preset_name` ("Custom": the four sizes emptied): its sizes
    /// into the sheet and print fields, then one column and one row. A name no preset has
    /// (any more) changes nothing.
    void load_defaults(const QString& preset_name);
    void centrebutton_Action();
    void switch_button_Action();
    void max_button_Action();
    void variable_height_Action();
    void reg_mark_Change();
    void cut_stack_Action();
    void orient_button_Action();
    void reverse_Action();
    void pg_set_TextChange();
    /// The field's whole text is selected as it takes the focus.
    void pg_set_GotFocus();
    /// A PDF dropped on the Template button: the card size from its first page, then
    /// "Maximum", or the sheet sized around the grid already set.
    void template_dropped(const QString& pdf);
    void template_button_DropObject(const QStringList& files);
    /// Green caption for a PDF file, red for any other, with LAYOUT ticked; never refuses.
    bool template_button_DragOver(const QStringList& files);
    /// The drag left the button: its caption is black again (with a print layout).
    void template_button_DragExit();
    /// A click on an angle opens it for typing; the card numbers stay as they are.
    bool orientation_CellClick(int row, int column);
    /// The angle list's grid, drawn as the field list draws its own.
    bool orientation_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    /// The Template button clicked: the card size from a chosen PDF, then "Maximum".
    void template_button_Action();
    /// The length fields convert a length typed with a unit word into `unit` (empty: the
    /// preferred unit), the window's unit.
    void set_unit(const QString& unit);

private:
    grid_values values() const;
    QString text(const char* name) const;
    void set_text(const char* name, const QString& value);
    bool read_card_size(const QString& pdf, card_size* size);

    variable_data_window& w_;
};

} // namespace vd
