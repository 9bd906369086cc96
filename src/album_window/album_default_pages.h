#pragma once
// The default front and back pages of the album windows (DEFAULTS tab): a JPEG chosen
// for each is copied into the data folder's "default_jpegs" folder, and its preview
// drawn on the tab, 216 wide, or 144 high when a 216-wide picture would be taller than
// its canvas is now. "Delete Defaults" empties the folder and saves the company
// defaults at once.
#include <QSizeF>
#include <QString>

namespace album_ui {

class album_window;

/// The preview size of a picture of `pixels` on a canvas `canvas_height` high.
QSizeF default_preview_size(QSizeF pixels, double canvas_height);

/// Where a picked file goes in `folder`: under its own name, or, when that name is
/// taken by the other side's default page (`other`) and the file is another, under the
/// first free name "name_2.jpg", "name_3.jpg", ...
QString default_page_target(const QString& picked, const QString& folder, const QString& other);

/// "Front Default" (`front`) or "Back Default": choose, replace or remove the page.
void choose_default_page(album_window& w, bool front);
/// Hooks the two buttons, "Delete Defaults" and the two previews.
void wire_default_pages(album_window& w);

} // namespace album_ui
