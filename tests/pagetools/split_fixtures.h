#pragma once
// Fixtures of the split and scale tests: PDF files made with the engine, whose pages
// show four coloured quarters, and a reader of rendered pages.
#include <QString>
#include <string>
#include <vector>

#include "page_tool_fixtures.h"

namespace split_test {

using pagetools_test::qpdf_clean;

struct page_spec {
    double width = 792, height = 1224; // tabloid
    int rotation = 0;
};

/// Writes a PDF whose pages each show four quarters: bottom left red, bottom right green,
/// top left blue, top right black (as seen, before any /Rotate).
void make_quarters_pdf(const QString& path, const std::vector<page_spec>& pages);

struct rgb {
    int r = 0, g = 0, b = 0;
};

/// A page rendered with mutool at `dpi`.
class rendered_page {
public:
    rendered_page(const QString& pdf, int page, int dpi = 18);
    bool ok() const { return width > 0; }
    /// The colour at (x, y) in PDF points from the page's lower-left corner.
    rgb at_points(double x, double y) const;
    /// True when some pixel of the rectangle (points) is dark (text).
    bool has_dark(double x0, double y0, double x1, double y1) const;

    int width = 0, height = 0, dpi = 18;

private:
    std::vector<unsigned char> pixels_;
};

enum class colour { red, green, blue, black, white, other };
colour named(const rgb& c);
const char* colour_name(colour c);

struct box {
    double width = 0, height = 0;
};
/// The media boxes of a PDF's pages, read back with the engine.
std::vector<box> page_sizes(const QString& pdf);

/// The text of a page as mutool extracts it.
std::string page_text(const QString& pdf, int page);

} // namespace split_test

/// The colour a rendered page shows at (x, y) points, by name.
#define EXPECT_COLOUR(page, x, y, c)                                                                                   \
    EXPECT_STREQ(split_test::colour_name(split_test::named((page).at_points(x, y))), split_test::colour_name(c))       \
        << "at " << (x) << ", " << (y)
