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

/// The image files a folder holds directly (not in its subfolders), by name.
/// `jpeg_only`: JPEG files alone.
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
};

struct intake_rows {
    std::vector<QStringList> rows;
    QString default_folder;        // the folder of the first image
    QStringList unreadable;        // files that are not pictures (left out)
};

/// The rows of an intake: the front page the menu asks for, the images (with the
/// transparent sheet after the first), the back page.
intake_rows make_rows(const intake& in);

/// Numbers the album pages: fills the pages column of every row and returns the count.
int recount(std::vector<QStringList>& rows);

} // namespace album_ui
