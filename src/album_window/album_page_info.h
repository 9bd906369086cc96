#pragma once
// The clicks of the album windows' PAGE INFO tab and of their output folders.
//
// PAGE INFO: a click in a cell of the page table writes the current choice of its
// column (substrate, lamination, fill or sheet colour) into its row, or into every row
// with "All Pages"; with "Change Front & Back" a substrate or lamination click also sets
// the other side of the sheet. A heading press fills its column. "Clear Data" makes the
// rows again from the image list, the two save-by boxes exclude each other, the colour
// picker keeps the hidden colour text, and the background image is chosen by a click or
// a drop on its field.
//
// Output: "Default Folder" empties the output field, "Desktop" fills in the Desktop's
// path, and a click on the field with "Custom Folder" chooses the folder (cancelled:
// "Default Folder" again). A click on the print field chooses the print folder
// (cancelled: no copy).
namespace album_ui {

class album_window;

/// The partner row of `row` on the other side of its sheet, or -1. `trans`: row 0 is a
/// transparent sheet of its own, and the sheets pair rows 1 and 2, 3 and 4, ...
int partner_row(int row, int rows, bool trans);

void wire_page_info_tab(album_window& w);
void wire_output_folders(album_window& w);

} // namespace album_ui
