#pragma once
// What the viewer measures on a rendered page, apart from its window: the white
// margins around the content, the angle between two points, white and coloured
// bands, the margin ranges, and the margin file "<name>_m.txt" that keeps a
// document's per-page margin table.
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

namespace pdftools {

/// Margins of the content on a picture, in whole pixels. Content is any pixel that is
/// not pure white (255, 255, 255); a picture with none has no content and zero margins.
struct pixel_margins {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool content = false;
};
pixel_margins scan_margins(const QImage& page);

/// One page measured by scan_page_margins.
struct page_scan {
    int page = 0;
    int width = 0, height = 0; // the picture's pixels
    double dpi = 0;            // its resolution
    pixel_margins margins;
    QString error; // the page could not be rendered
};
/// Renders pages `first` to `last` of a PDF at `dpi` (the viewer's pixel cap applied)
/// and scans their margins, several pages at a time, each worker with its own
/// renderer. The results are in page order.
std::vector<page_scan> scan_page_margins(const std::filesystem::path& pdf, int first, int last, double dpi);

/// A distance in picture pixels at `dpi` as the point fields show it in the preferred
/// unit: the pixels taken as points, in the unit to two decimals, then scaled by 72 / dpi.
double pixels_to_unit(double pixels, double dpi);

/// The direction of point 2 seen from point 1 in degrees, in [0, 360), counted from
/// +x towards +y of the anchor's axes.
double angle_between(double x1, double y1, double x2, double y2);

/// The angle the margin table stores for a measured line (the turn that makes it
/// horizontal or vertical, whichever it is nearer to).
double stored_angle(double x1, double y1, double x2, double y2, double measured_angle);

/// White space: the width of the band of whole columns in `reference` colour around
/// `column`, and the height of the band of whole rows around `row`, in pixels.
QSize band_of_colour(const QImage& page, int column, int row, QRgb reference);
/// Coloured space: the width of the block of inked columns around `column` (bounded by
/// wholly white columns) and the height from the topmost inked row at or above `row` to
/// the lowest at or below it (the clicked row itself where one side has no ink), in
/// pixels. Ink is anything but pure white.
QSize inked_block(const QImage& page, int column, int row);

/// The smallest and largest margin of each side over the rows a page set chooses
/// (0 odd pages, 1 even pages, 2 all), read from the list's cell texts (columns 1 to 4).
struct margin_range {
    double minimum[4] = {0, 0, 0, 0};
    double maximum[4] = {0, 0, 0, 0};
};
margin_range range_of(const QList<QStringList>& rows, int page_set);

/// The margin file: the document's full path on the first line, then every row's
/// seven cells joined by "^", rows joined by "~", with no line break at the end. A margin
/// cell holding a number is written with `unit`, the unit it is in ("12.50mm").
QString margin_file_text(const QString& document, const QList<QStringList>& rows, const QString& unit);
struct margin_file {
    QString document;
    QList<QStringList> rows; // seven cells each (missing cells empty)
};
/// Reads a margin file with its margins in `unit`: a margin written with another unit is
/// converted (two decimals), one written with `unit` keeps its digits, and one written
/// with none (a file of an older version) is taken as it stands, in `unit`.
margin_file read_margin_file_text(const QString& text, const QString& unit);

} // namespace pdftools
