/*
 * Builds PDFs whose pages show four coloured quarters and reads finished PDFs back, so a split
 * test can tell by colour which piece of a page ended up where. The pages are written with the
 * engine, while rendering and text extraction go through mutool, so pixels are judged by a second
 * program. A rendered page is parsed once into width, height and raw bytes, and later look-ups in
 * points only index those bytes. Rendering or parsing that fails leaves the width at 0, so a test
 * should ask ok() before it reads a colour.
 */
#include "split_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "common/test_support.h"
#include "engine/pdf_engine.h"

namespace split_test {

void make_quarters_pdf(const QString& path, const std::vector<page_spec>& pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(std::filesystem::path(path.toStdString()));
    for (const page_spec& p : pages) {
        pdf.append_page();
        // The content is drawn so that it shows upright once the page's /Rotate is applied.
        const bool side = p.rotation == 90 || p.rotation == 270;
        // The given size is the one seen by the reader. For a page turned by a quarter the stored
        // width and height are swapped: 792 by 1224 with a rotation of 90 is stored as 1224 by
        // 792.
        const double w = side ? p.height : p.width, h = side ? p.width : p.height;
        pdf.set_page_width(w);
        pdf.set_page_height(h);
        pdf.set_color_space(engine::device_space::rgb);
        if (p.rotation == 90) {
            // Sends (x, y) to (w - y, x). The seen lower left corner (0, 0) goes to the stored
            // lower right corner (w, 0), which the clockwise turn by 90 degrees brings back to the
            // lower left.
            pdf.concat({0, 1, -1, 0, w, 0});
        }
        const double hw = p.width / 2, hh = p.height / 2;
        pdf.set_fill_color({1.0, 0.0, 0.0});
        pdf.rectangle(0, 0, hw, hh, engine::paint::fill);
        pdf.set_fill_color({0.0, 1.0, 0.0});
        pdf.rectangle(hw, 0, hw, hh, engine::paint::fill);
        pdf.set_fill_color({0.0, 0.0, 1.0});
        pdf.rectangle(0, hh, hw, hh, engine::paint::fill);
        pdf.set_fill_color({0.0, 0.0, 0.0});
        pdf.rectangle(hw, hh, hw, hh, engine::paint::fill);
        if (p.rotation != 0)
            pdf.set_page_rotation(p.rotation);
    }
    pdf.close_document();
    pdf.free_document();
}

// Renders one page, counted from 1, into a temporary file and parses it. The directory goes away
// with the constructor, so the bytes are copied into pixels_ before it ends.
rendered_page::rendered_page(const QString& pdf, int page, int dpi_) : dpi(dpi_)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("page.ppm");
    vexa_test::run_command({"mutool", "draw", "-q", "-c", "rgb", "-r", std::to_string(dpi), "-F", "pnm", "-o",
                            out.toStdString(), pdf.toStdString(), std::to_string(page)});
    const std::string bytes = vexa_test::read_file(out.toStdString());
    // P6 header: magic, width, height, maximum, one white-space character.
    std::size_t pos = 0;
    std::vector<int> numbers;
    std::string token;
    if (bytes.size() < 2 || bytes.compare(0, 2, "P6") != 0)
        return;
    pos = 2;
    // Collects digits until another character ends the number. For "P6 198 306 255" and its
    // closing white space the loop stops right after that single character, which leaves pos on
    // the first pixel byte. Reading on would eat pixels, since their values can look like digits
    // or spaces.
    while (numbers.size() < 3 && pos < bytes.size()) {
        const char c = bytes[pos++];
        if (c == '#') {
            while (pos < bytes.size() && bytes[pos] != '\n')
                ++pos;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token += c;
        } else if (!token.empty()) {
            numbers.push_back(std::stoi(token));
            token.clear();
        }
    }
    if (numbers.size() < 3)
        return;
    width = numbers[0];
    height = numbers[1];
    pixels_.assign(bytes.begin() + long(pos), bytes.end());
    // A cut-off file must not pass as a page: 198 by 306 pixels need 181764 bytes, and with fewer
    // the size goes back to 0 so that ok() is false.
    if (pixels_.size() < std::size_t(width) * std::size_t(height) * 3)
        width = height = 0;
}

// Needs ok(), since an empty page has no pixel to clamp to. At 18 dpi the point (100, 100) on a
// page 306 pixels high is column 25 and row 306 - 1 - 25 = 280, because PDF counts y from the
// bottom.
rgb rendered_page::at_points(double x, double y) const
{
    const int px = std::clamp(int(x * dpi / 72.0), 0, width - 1);
    const int py = std::clamp(height - 1 - int(y * dpi / 72.0), 0, height - 1);
    const std::size_t i = (std::size_t(py) * std::size_t(width) + std::size_t(px)) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

// Steps by one pixel, which is 4 points at 18 dpi, so thin text is not jumped over. The right and
// upper limits are left out. A channel sum below 300 counts as dark, which pure red, green and
// blue with 255 meet too, so look for text only over a light ground.
bool rendered_page::has_dark(double x0, double y0, double x1, double y1) const
{
    for (double y = y0; y < y1; y += 72.0 / dpi)
        for (double x = x0; x < x1; x += 72.0 / dpi) {
            const rgb c = at_points(x, y);
            if (c.r + c.g + c.b < 300)
                return true;
        }
    return false;
}

// Values from 60 to 200 belong to no name, so a blended pixel on the border of two quarters
// becomes other instead of passing for one of them.
colour named(const rgb& c)
{
    const auto hi = [](int v) { return v > 200; };
    const auto lo = [](int v) { return v < 60; };
    if (hi(c.r) && lo(c.g) && lo(c.b))
        return colour::red;
    if (lo(c.r) && hi(c.g) && lo(c.b))
        return colour::green;
    if (lo(c.r) && lo(c.g) && hi(c.b))
        return colour::blue;
    if (lo(c.r) && lo(c.g) && lo(c.b))
        return colour::black;
    if (hi(c.r) && hi(c.g) && hi(c.b))
        return colour::white;
    return colour::other;
}

const char* colour_name(colour c)
{
    // Indexed by the enum value, so the names must stay in the order of colour.
    static const char* const names[] = {"red", "green", "blue", "black", "white", "other"};
    return names[int(c)];
}

// Entry 0 is page 1. A file that cannot be opened gives an empty list, and a page without a media
// box gives a 0 by 0 entry, so the later entries keep their places.
std::vector<box> page_sizes(const QString& pdf)
{
    engine::pdf_engine reader;
    std::vector<box> out;
    if (reader.open_import_file(std::filesystem::path(pdf.toStdString())) < 0)
        return out;
    for (int p = 1; p <= reader.in_page_count(); ++p) {
        const auto media = reader.in_box(p, engine::box_kind::media);
        out.push_back(media ? box{media->width(), media->height()} : box{});
    }
    reader.close_import_file();
    return out;
}

std::string page_text(const QString& pdf, int page)
{
    return vexa_test::run_command(
               {"mutool", "draw", "-q", "-F", "txt", "-o", "-", pdf.toStdString(), std::to_string(page)})
        .output;
}

} // namespace split_test
