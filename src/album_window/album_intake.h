#pragma once
// Taking images into the album's image list: one row per image (name, print size in the
// preferred unit, resolution, split, pages, and the measured values, path and default
// mark in the columns the user does not see), the blank rows the page menu asks for,
// and the page recount. Plain functions on texts: the window puts the rows into its list.
#include <QString>
#include <QStringList>

#include <vector>

namespace album_ui {

// Columns of a row of the image list.
enum column { c_name = 0, c_width, c_height, c_res, c_split, c_pages, c_measured_width, c_measured_height,
              c_measured_res, c_path, c_default, column_count };

/// The extensions of the image types the album takes (`jpeg_only`: JPEG), without the dot.
/// The names of the program's image file types the intake takes ("image/jpeg", with
/// "image/png" and "image/tiff" unless JPEG only), joined by ";".
QString image_type_names(bool jpeg_only);
QStringList image_extensions(bool jpeg_only);

/// True for a file whose extension is an image type the album takes (`jpeg_only`: JPEG).
bool is_image_file(const QString& file, bool jpeg_only);

/// The image files a folder holds directly (not in its subfolders), hidden ones
/// included, by name. `jpeg_only`: JPEG files alone.
QStringList images_in_folder(const QString& folder, bool jpeg_only);

/// A picture's print size in `unit` and its resolutions; 72 where the file records none.
struct measured {
    bool ok = false;
    double width = 0, height = 0; // in `unit`
    int x_res = 72, y_res = 72;
};
measured measure_picture(const QString& file, const QString& unit);

/// "0.00" form of a length.
QString two_decimals(double value);

/// The row of an empty album page of `width` x `height`.
QStringList blank_row(double width, double height);

struct intake {
    QStringList files;             // in the order they are taken in
    QString unit = "mm";
    bool split = false;            // "Split Images"
    bool trans = false;            // "Transparent Sheet": a blank row after the first image
    QString blanks;                // the page menu's row ("Blank+Nil", ...); empty or its title: none
    double page_width = 0, page_height = 0; // the album page size
    // The default front and back pages; a "Default" page without a readable picture is
    // a blank page.
    QString default_front, default_back;
};

struct intake_rows {
    std::vector<QStringList> rows;
    QString default_folder;        // the folder of the first image
    QStringList unreadable;        // files that are not pictures (left out)
};

/// What the user is told of an image an intake left out, with the reason when no
/// picture can be read at all.
QString unreadable_message(const QString& file);

/// The row of a default page: italic in the list, tagged "Defaultf" or "Defaultb".
/// Empty when the picture cannot be read.
QStringList default_row(const QString& file, const QString& unit, const QString& split, const QString& tag);

/// The rows of an intake: the front page the menu asks for, the images (with the
/// transparent sheet after the first), the back page.
intake_rows make_rows(const intake& in);

/// The rows of a drop on the single-page list: a blank row for a "Blank" side and a blank
/// row named "D" for a "Default" side (the front one only when files come), the images
/// (Res repeated from the horizontal resolution) and no transparent sheet. The folder of
/// the album is left as the last intake set it.
intake_rows single_page_rows(const intake& in);

// The size check of an intake ("Check Sizes"): every row fitted to its page (or to its
// spread when the picture is half again as long as a page and "Split Images" is ticked),
// its resolution worked out again for the fitted size, and the rows that do not keep the
// page's proportion or fall below the minimum resolution flagged.
struct fit_target {
    bool hor = true;                     // pages lie side by side ("Hor")
    double album_wd = 0, album_ht = 0;   // the album size fields
    double cor_wd = 0, cor_ht = 0;       // one page
    double cor_wd2 = 0, cor_ht2 = 0;     // a spread
    bool split = false;                  // "Split Images"
    double min_res = 0;                  // "Min. Resolution"
};
struct size_warnings {
    QStringList proportion;  // "WARNING : x.jpg not in Proportion."
    QStringList low_res;     // "WARNING : x.jpg has a Low Resolution of 60"
    std::vector<int> flagged; // rows shown bold, in order
    int first_flagged = -1;
};
/// The target of an album page of `page_wd` x `page_ht` (also the album size), whose
/// spread is `spread` pages across ("Hor") or down.
fit_target page_target(bool hor, double page_wd, double page_ht, double spread, bool split, double min_res);
size_warnings check_sizes(std::vector<QStringList>& rows, const fit_target& t);
/// The messages of the two warning lists (at most 19 lines each, else a count); empty
/// when a list is.
QString proportion_message(const QStringList& lines);
QString low_res_message(const QStringList& lines);

/// "Sort by File name": the image rows in name order among the places image rows hold;
/// blank rows (the "D" of a single-page drop among them) and default-page rows keep theirs. Returns each row's new index by old index.
std::vector<int> sort_images_by_name(std::vector<QStringList>& rows);

/// The album pages a row makes: the leading number of its Split cell cut to a whole
/// number ("2.9" makes 2, "1.5" 1); below 1 none.
int pages_of_row(const QStringList& row);
/// Numbers the album pages: fills the pages column of every row and returns the count.
int recount(std::vector<QStringList>& rows);

} // namespace album_ui
