#pragma once
// Inputs made with the engine for the n-up writer tests, and ways to look at outputs:
// rendering with pdftoppm, qpdf --check, pdftotext, page boxes read back with the engine.
#include "engine/pdf_engine.h"
#include "imposition/nup/nup_writer.h"

#include "common/test_support.h"
#include "ui/control.h"

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace nup_test {

using rgb = std::array<int, 3>;

constexpr double a5_w = 419.53, a5_h = 595.28;
constexpr double a4_w = 595.28, a4_h = 841.89;

// Page colours of the made inputs, in page order (repeating): red, green, blue, yellow.
inline const std::array<std::array<double, 3>, 4> page_colours{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}};

// Each page is filled with its colour and carries a black 30 pt square at its lower-left
// corner (as the page is seen), so placement and turns can be read off a rendering.
struct page_def {
    double width = a5_w, height = a5_h;
    int rotate = 0;
};

inline std::filesystem::path make_input(const std::filesystem::path& file, const std::vector<page_def>& pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(file);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const page_def& p = pages[i];
        pdf.append_page();
        pdf.set_page_width(p.width);
        pdf.set_page_height(p.height);
        pdf.set_page_rotation(p.rotate);
        const auto& c = page_colours[i % 4];
        pdf.set_fill_color({c[0], c[1], c[2]});
        pdf.rectangle(0, 0, p.width, p.height, engine::paint::fill);
        pdf.set_fill_color({0.0, 0.0, 0.0});
        // The marker sits at the lower-left corner of the page as a viewer shows it.
        double mx = 0, my = 0;
        switch (p.rotate) {
        case 90:
            mx = p.width - 30;
            my = 0;
            break;
        case 180:
            mx = p.width - 30;
            my = p.height - 30;
            break;
        case 270:
            mx = 0;
            my = p.height - 30;
            break;
        default: break;
        }
        pdf.rectangle(mx, my, 30, 30, engine::paint::fill);
    }
    pdf.close_document();
    return file;
}

inline std::filesystem::path make_a5_input(const std::filesystem::path& file, int pages)
{
    return make_input(file, std::vector<page_def>(static_cast<std::size_t>(pages)));
}

struct image {
    int width = 0, height = 0;
    double dpi = 0;
    std::vector<std::uint8_t> data;
    // The colour at a point in PDF points (origin at the page's lower-left corner).
    rgb at(double x, double y) const
    {
        const int px = static_cast<int>(std::floor(x * dpi / 72.0));
        const int py = height - 1 - static_cast<int>(std::floor(y * dpi / 72.0));
        if (px < 0 || py < 0 || px >= width || py >= height)
            return {-1, -1, -1};
        const std::size_t o = (static_cast<std::size_t>(py) * width + px) * 3;
        return {data[o], data[o + 1], data[o + 2]};
    }
    // True when some pixel within r points of (x, y) is clearly inked.
    bool inked_near(double x, double y, double r = 1.5) const
    {
        for (double dx = -r; dx <= r; dx += 0.25)
            for (double dy = -r; dy <= r; dy += 0.25) {
                const rgb c = at(x + dx, y + dy);
                if (c[0] >= 0 && c[0] + c[1] + c[2] < 600)
                    return true;
            }
        return false;
    }
    // True when a sample within [x0, x1] × [y0, y1] points, half a point apart, is white.
    bool white_within(double x0, double x1, double y0, double y1) const
    {
        for (double x = x0; x <= x1; x += 0.5)
            for (double y = y0; y <= y1; y += 0.5) {
                const rgb c = at(x, y);
                if (c[0] >= 0 && c[0] + c[1] + c[2] > 700)
                    return true;
            }
        return false;
    }
    // The clearly inked samples within [x0, x1] × [y0, y1] points, a quarter point apart:
    // how many are cyan and how many are any other ink.
    std::pair<int, int> cyan_and_other_ink(double x0, double x1, double y0, double y1) const
    {
        int cyan = 0, other = 0;
        for (double x = x0; x <= x1; x += 0.25)
            for (double y = y0; y <= y1; y += 0.25) {
                const rgb c = at(x, y);
                if (c[0] < 0 || c[0] + c[1] + c[2] > 600)
                    continue;
                ++(c[0] < 100 && c[2] > 150 ? cyan : other);
            }
        return {cyan, other};
    }
};

inline image render(const std::filesystem::path& pdf, int page, double dpi = 36)
{
    vexa_test::temp_dir dir;
    const auto prefix = dir / "page";
    const std::string p = std::to_string(page);
    const auto r = vexa_test::run_command({"pdftoppm", "-r", std::to_string(dpi), "-f", p, "-l", p, "-singlefile",
                                           "-aa", "no", "-aaVector", "no", pdf.string(), prefix.string()});
    image img;
    if (r.exit_code != 0)
        return img;
    std::istringstream in(vexa_test::read_file(dir / "page.ppm"));
    std::string magic;
    int maxval = 0;
    in >> magic >> img.width >> img.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255)
        return {};
    img.data.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.data.data()), static_cast<std::streamsize>(img.data.size()));
    img.dpi = dpi;
    return img;
}

inline bool near(const rgb& c, const rgb& want, int slack = 60)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(c[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]) > slack)
            return false;
    return true;
}
inline bool is_white(const rgb& c)
{
    return near(c, {255, 255, 255}, 20);
}
inline bool is_black(const rgb& c)
{
    return c[0] >= 0 && c[0] + c[1] + c[2] < 150;
}
// The colour of input page `page` (from 1) as rendered from CMYK-free RGB content.
inline rgb page_rgb(int page)
{
    const auto& c = page_colours[static_cast<std::size_t>((page - 1) % 4)];
    return {int(c[0] * 255), int(c[1] * 255), int(c[2] * 255)};
}

inline bool qpdf_clean(const std::filesystem::path& pdf)
{
    const auto r = vexa_test::run_command({"qpdf", "--check", pdf.string()});
    return r.exit_code == 0;
}

inline std::string page_text(const std::filesystem::path& pdf, int page)
{
    const std::string p = std::to_string(page);
    return vexa_test::run_command({"pdftotext", "-f", p, "-l", p, pdf.string(), "-"}).output;
}

struct page_info {
    int count = 0;
    engine::rect media;
};
inline page_info read_back(const std::filesystem::path& pdf, int page = 1)
{
    engine::pdf_engine e;
    page_info info;
    if (e.open_import_file(pdf) < 0)
        return info;
    info.count = e.in_page_count();
    if (auto m = e.in_box(page, engine::box_kind::media))
        info.media = *m;
    return info;
}

inline QString qpath(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

// Records what a writer reported.
struct recording_reporter : toolkit::reporter {
    std::vector<QString> stages;
    recording_reporter()
    {
        stage = [this](const QString& caption) { stages.push_back(caption); };
    }
    recording_reporter(const recording_reporter&) = delete;
    recording_reporter& operator=(const recording_reporter&) = delete;
};

// Sets a setting as the window's field would hold it: `text` read through the tool's
// settings table, in the settings' unit.
inline void set(imposition::nup_settings& s, const char* key, const QString& text)
{
    toolkit::script_record record;
    record.add(key, text);
    toolkit::settings_from_record(imposition::nup_table(), record, s, s.unit);
}

// The cut colours that draw no marks: the menus' "None", "Gradient" and "Random".
inline const char* const no_mark_colours[] = {"None", "Gradient", "Random"};

// A black job strip and every mark drawn in the cut colour (outline, centre lines, side
// lay, cut marks beginning 2 mm inside the copies), with a cut colour that draws none.
inline void mark_everything_in_no_colour(imposition::nup_settings& s, const char* colour = "None")
{
    set(s, "job_color_picker", "1"); // Black
    s.job_color = "0 0 0 1";
    s.sheet_outline = s.sheet_centre = s.side_lay = s.cut_marks = true;
    set(s, "bleed", "3");
    set(s, "bleed_length", "3");
    set(s, "bleed_offset", "-2");
    s.cut_mark_color = colour;
}

// The "Custom" sheet of the n-up tool: 320 x 475 mm, print area 310 x 450 mm, in mm.
inline imposition::nup_settings custom_sheet()
{
    imposition::nup_settings s;
    s.unit = "mm";
    set(s, "sh_wd", "320");
    set(s, "sh_ht", "475");
    set(s, "prt_wd", "310");
    set(s, "prt_ht", "450");
    s.cut_marks = false;
    return s;
}

/// Each accessor reached the control of its own name: (what it returned, that name).
using named_control = std::pair<const ui::control*, QString>;
inline void expect_named_controls(const std::vector<named_control>& controls)
{
    for (const auto& [control, name] : controls) {
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->name(), name);
    }
}

} // namespace nup_test
