#pragma once
// The SETTINGS tab's arithmetic: fitting the album onto a number of sheets ("Fit in"),
// and the room one line of page description takes. Plain functions on numbers; the
// window's handlers read its fields into them and write the results back.
#include <QString>

namespace album_ui {

struct sheet_fit_input {
    double pages = 0;          // album pages
    double sheets = 0;         // "Fit in": the sheets the album is to take
    bool both_sides = false;   // pages on both sides of a sheet (Duplex without One Side)
    bool hor = true;           // pages side by side ("Hor")
    double album_wd = 0, album_ht = 0;
    double bind_margin = 0;
    double gutter_x = 0, gutter_y = 0;
    int desc_loc = 0;          // 0 at bottom, 1 at top, 2 top and bottom, 3 in the binding margin
    double desc_margin = 0;
    double sheet_wd = 0, sheet_ht = 0;
    double allowance = 0;      // one inch in the preferred unit, kept free on the sheet
};

struct sheet_fit {
    bool fitted = false;       // false: the sizes give nothing to fit (no page size)
    long long rows = 1, columns = 1;
    double scale = 1.0;
};

/// The pages across and down one side of a sheet, and the scale of the album page, for
/// the album to take `sheets` sheets: the page is made smaller a hundredth at a time
/// until enough pages fit, and never below a hundredth of its size.
sheet_fit fit_album_to_sheets(const sheet_fit_input& in);

/// The description margin one line of description takes at `font_size` points, in the
/// preferred unit ("6.00" for 10 points in mm).
QString description_room(const QString& font_size);

} // namespace album_ui
