// Printable annotations and form fields without an appearance, through every tool that
// writes pages: markups (highlight, underline, squiggly, strike-out, ink, square, circle,
// line, polyline) with the Print flag and no /AP, and text fields without an appearance in
// a file whose form asks for them to be made (/NeedAppearances). What a tool writes from
// such a file prints as it prints from a twin of the file whose pages are pictures of the
// input's pages as the renderer draws them: the placed page shows what the input page
// shows, in pdftoppm and in mutool alike. Replayed through run_script, the steps being the
// tool outputs check's (tests/data/fidelity/tool_steps.txt).
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "rendered_pages.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

constexpr int page_w = 400, page_h = 600;

std::string stream_object(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Eight pages (what a signature of 8 needs), each with a mark at its corner and the printable annotations `annots(page)` (objects
// numbered from 8, `per_page` a page), none with an appearance; `form` the catalogue's
// /AcroForm entry, if any.
constexpr int page_count = 8;
constexpr int first_annot = 6 + page_count; // the objects before: catalogue, tree, pages, content, font, info

std::string annotated_pages(int per_page, const std::function<std::vector<std::string>(int)>& annots,
                            const std::string& form, const std::vector<std::string>& after = {})
{
    const std::string frame = "0 0 0 rg 10 10 30 30 re f\n";
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R" + form + " >>",
        "",
    };
    std::string kids;
    for (int page = 0; page < page_count; ++page)
        kids += std::to_string(3 + page) + " 0 R ";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) + " >>";
    for (int page = 0; page < page_count; ++page) {
        std::string refs;
        for (int k = 0; k < per_page; ++k)
            refs += std::to_string(first_annot + page * per_page + k) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(page_w) + " " +
                          std::to_string(page_h) + "] /Contents " + std::to_string(3 + page_count) +
                          " 0 R /Resources << /Font << /Helv " + std::to_string(4 + page_count) + " 0 R >> >>" +
                          " /Annots [" + refs + "] >>");
    }
    objects.push_back(stream_object("", frame));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Producer (test) >>");
    for (int page = 0; page < page_count; ++page)
        for (const std::string& a : annots(page))
            objects.push_back(a);
    objects.insert(objects.end(), after.begin(), after.end());
    return vexa_test::classic_pdf(objects);
}

// One of each markup kind, in colours of their own.
std::string markups()
{
    return annotated_pages(9, [](int page) {
        const std::string p = " /P " + std::to_string(3 + page) + " 0 R /F 4";
        const auto quad = [](int x0, int y0, int x1, int y1) {
            const std::string r = std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
                                  std::to_string(y1);
            return " /Rect [" + r + "] /QuadPoints [" + std::to_string(x0) + " " + std::to_string(y1) + " " +
                   std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x0) + " " +
                   std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y0) + "]";
        };
        return std::vector<std::string>{
            "<< /Type /Annot /Subtype /Highlight" + p + quad(40, 530, 200, 570) + " /C [1 1 0] >>",
            "<< /Type /Annot /Subtype /Underline" + p + quad(220, 530, 360, 570) + " /C [1 0 0] >>",
            "<< /Type /Annot /Subtype /StrikeOut" + p + quad(40, 470, 200, 510) + " /C [0 0 1] >>",
            "<< /Type /Annot /Subtype /Squiggly" + p + quad(220, 470, 360, 510) + " /C [0 0.6 0] >>",
            "<< /Type /Annot /Subtype /Ink" + p +
                " /Rect [40 300 200 450] /InkList [[50 310 120 440 190 310]] /C [0 0 1] /BS << /W 4 >> >>",
            "<< /Type /Annot /Subtype /Square" + p + " /Rect [220 330 360 450] /C [1 0 0] /BS << /W 5 >> >>",
            "<< /Type /Annot /Subtype /Circle" + p + " /Rect [40 160 200 280] /C [0 0.6 0] /BS << /W 5 >> >>",
            "<< /Type /Annot /Subtype /Line" + p + " /Rect [210 160 370 280] /L [220 170 360 270] /C [1 0 1]" +
                " /BS << /W 5 >> >>",
            "<< /Type /Annot /Subtype /PolyLine" + p +
                " /Rect [30 30 370 140] /Vertices [40 40 120 130 200 40 280 130 360 40] /C [0 0.5 1]" +
                " /BS << /W 4 >> >>",
        };
    }, "");
}

// A text field on each page with its value and no appearance, in a form that asks for its
// appearances to be made.
std::string needed_field()
{
    std::string fields;
    for (int page = 0; page < page_count; ++page)
        fields += std::to_string(first_annot + page) + " 0 R ";
    const std::string form = " /AcroForm << /Fields [" + fields +
                             "] /NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv " +
                             std::to_string(4 + page_count) + " 0 R >> >> >>";
    return annotated_pages(
        1,
        [](int page) {
            return std::vector<std::string>{"<< /Type /Annot /Subtype /Widget /FT /Tx /T (amount" +
                                            std::to_string(page) + ") /V (" + std::to_string(1234567 + 1111 * page) +
                                            ") /F 4 /P " + std::to_string(3 + page) +
                                            " 0 R /Rect [50 250 350 330] /DA (/Helv 48 Tf 0 g) >>"};
        },
        form);
}

using tools_test::picture;
using tools_test::read_ppm;

enum class renderer { poppler, mupdf };

// Every page of `pdf` drawn by `r` at `dpi`, in the order of the pages.
std::vector<picture> rendered(const fs::path& pdf, renderer r, int dpi)
{
    const fs::path folder = pdf.parent_path() / (pdf.stem().string() + (r == renderer::mupdf ? "-mupdf" : "-poppler") +
                                                 std::to_string(dpi));
    fs::create_directories(folder);
    const std::string d = std::to_string(dpi);
    const auto run = r == renderer::mupdf
                         ? vexa_test::run_command({"mutool", "draw", "-q", "-r", d, "-c", "rgb", "-o",
                                                   (folder / "p%04d.ppm").string(), pdf.string()})
                         : vexa_test::run_command({"pdftoppm", "-r", d, pdf.string(), (folder / "p").string()});
    std::vector<fs::path> files;
    if (run.exit_code == 0)
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
    // pdftoppm numbers its pages with as many digits as the last page needs.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string x = a.filename().string(), y = b.filename().string();
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    std::vector<picture> pages;
    for (const fs::path& file : files)
        pages.push_back(read_ppm(file));
    return pages;
}

// The twin of `input`: each page the picture `r` draws of it at 144 dpi, as an image that
// fills a page of the same size.
std::string pictured(const fs::path& input, renderer r)
{
    const std::vector<picture> pages = rendered(input, r, 144);
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    const std::string content = std::to_string(page_w) + " 0 0 " + std::to_string(page_h) + " 0 0 cm /Im Do";
    for (const picture& p : pages) {
        const int n = static_cast<int>(objects.size());
        kids += std::to_string(n + 1) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(page_w) + " " +
                          std::to_string(page_h) + "] /Contents " + std::to_string(n + 2) +
                          " 0 R /Resources << /XObject << /Im " + std::to_string(n + 3) + " 0 R >> >> >>");
        objects.push_back(stream_object("", content));
        objects.push_back(stream_object("/Type /XObject /Subtype /Image /Width " + std::to_string(p.width) +
                                            " /Height " + std::to_string(p.height) +
                                            " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                                        p.rgb));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return vexa_test::classic_pdf(objects);
}

// How many pixels of two pictures of the same size differ clearly (in any colour) from
// every pixel of the other within two pixels of them (a renderer puts a thin line or a
// glyph a pixel or two aside when it draws a picture of it, or its own appearance of an
// annotation), and how many of `b`'s are not white: what the pages draw.
struct difference {
    long differing = 0;
    long inked = 0;
};

bool matched(const picture& p, std::size_t at, const picture& other, int x, int y)
{
    constexpr int reach = 2;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= other.width || v >= other.height)
                continue;
            const std::size_t there = (static_cast<std::size_t>(v) * other.width + u) * 3;
            bool close = true;
            for (std::size_t c = 0; c < 3 && close; ++c)
                close = std::abs(static_cast<unsigned char>(p.rgb[at + c]) -
                                 static_cast<unsigned char>(other.rgb[there + c])) <= 96;
            if (close)
                return true;
        }
    return false;
}

difference compare(const picture& a, const picture& b)
{
    difference d;
    if (a.width != b.width || a.height != b.height)
        return {-1, 0};
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * b.width + x) * 3;
            d.differing += !matched(a, at, b, x, y) || !matched(b, at, a, x, y);
            bool ink = false;
            for (std::size_t c = 0; c < 3; ++c)
                ink = ink || static_cast<unsigned char>(b.rgb[at + c]) < 160;
            d.inked += ink;
        }
    return d;
}

void write(const fs::path& file, const std::string& bytes)
{
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The lines of the tool outputs check's steps file, by step name.
std::map<std::string, std::string> all_steps()
{
    std::map<std::string, std::string> table;
    QFile f(QString::fromStdString((vexa_test::test_data("fidelity") / "tool_steps.txt").string()));
    if (!f.open(QIODevice::ReadOnly))
        return table;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() != 2)
            continue;
        std::string step = cells[1].toStdString(), text;
        for (std::size_t i = 0; i < step.size(); ++i) {
            if (step[i] == '\\' && i + 1 < step.size() && (step[i + 1] == 'r' || step[i + 1] == 'n')) {
                text += step[++i] == 'r' ? '\r' : '\n';
            } else {
                text += step[i];
            }
        }
        table[cells[0].toStdString()] = text;
    }
    return table;
}

// The step replayed on `input` (and a copy of it, for the tools that take two files) in
// folder/job; the PDFs it wrote there, by name.
std::vector<fs::path> replayed(const fs::path& folder, const std::string& step, bool two_files, const std::string& input,
                               std::string& output)
{
    const fs::path job = folder / "job";
    fs::create_directories(job);
    write(folder / "step.sts", step);
    std::vector<std::string> argv{RUN_SCRIPT, "--yes", (folder / "step.sts").string()};
    std::vector<std::string> inputs{"job.pdf"};
    if (two_files)
        inputs.push_back("other.pdf");
    for (const std::string& name : inputs) {
        write(job / name, input);
        argv.push_back((job / name).string());
    }
    const auto run = vexa_test::run_command(argv);
    output = run.output;
    std::vector<fs::path> written;
    if (run.exit_code != 0)
        return written;
    for (const auto& entry : fs::directory_iterator(job))
        if (entry.path().extension() == ".pdf" &&
            std::find(inputs.begin(), inputs.end(), entry.path().filename().string()) == inputs.end())
            written.push_back(entry.path());
    std::sort(written.begin(), written.end());
    return written;
}

struct appearance_case {
    std::string name;
    std::string step;       // its name in tool_steps.txt
    std::string (*input)(); // the annotated file
};

void PrintTo(const appearance_case& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<appearance_case> cases()
{
    std::vector<appearance_case> table;
    for (const auto& [step, text] : all_steps()) {
        if (step == "tile2")
            continue; // its sheet takes the whole page: nothing to tile (TILE is "tile")
        table.push_back({step + "__markups", step, markups});
        table.push_back({step + "__field", step, needed_field});
    }
    return table;
}

class missing_appearances : public vexa_test::run_script_home<::testing::TestWithParam<appearance_case>> {};

} // namespace

// The file as the tests make it prints the annotations and the fields' values in both
// renderers: what the twins hold.
TEST(MissingAppearanceFixtures, TheInputsPrintTheirAnnotationsAndFields)
{
    vexa_test::temp_dir dir;
    for (auto* input : {markups, needed_field}) {
        const fs::path file = dir.path() / (input == markups ? "markups.pdf" : "field.pdf");
        write(file, input());
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", file.string()}).exit_code, 0);
        for (renderer r : {renderer::poppler, renderer::mupdf}) {
            const std::vector<picture> pages = rendered(file, r, 36);
            ASSERT_EQ(pages.size(), static_cast<std::size_t>(page_count));
            picture white = pages[0];
            std::fill(white.rgb.begin(), white.rgb.end(), '\xff');
            // Far more than the corner's mark alone (225 pixels).
            EXPECT_GT(compare(white, pages[0]).inked, input == markups ? 1500 : 600) << file.filename();
        }
    }
}

TEST_P(missing_appearances, ThePlacedPagePrintsAsTheInputPagePrints)
{
    const appearance_case& c = GetParam();
    const std::map<std::string, std::string> all = all_steps();
    ASSERT_TRUE(all.count(c.step)) << c.step;
    const std::string& step = all.at(c.step);
    const bool two_files = c.step.rfind("combine", 0) == 0 || c.step == "interleave";
    const std::string input = c.input();
    write(dir_.path() / "input.pdf", input);

    std::string said;
    const std::vector<fs::path> outputs = replayed(dir_.path() / "annotated", step, two_files, input, said);
    ASSERT_FALSE(outputs.empty()) << said;
    for (const fs::path& output : outputs) {
        const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
        EXPECT_EQ(check.exit_code, 0) << output.filename() << check.output;
    }
    // The twins, one of each renderer's pictures of the input, through the same step.
    std::map<renderer, std::vector<fs::path>> twins;
    for (renderer r : {renderer::poppler, renderer::mupdf}) {
        const char* name = r == renderer::mupdf ? "mupdf" : "poppler";
        twins[r] = replayed(dir_.path() / name, step, two_files, pictured(dir_.path() / "input.pdf", r), said);
        ASSERT_EQ(twins[r].size(), outputs.size()) << said;
    }
    // Viewers draw an annotation without an appearance each their own way: each renderer
    // draws the output as it draws the input, or as the other renderer draws the input.
    for (renderer r : {renderer::poppler, renderer::mupdf}) {
        SCOPED_TRACE(r == renderer::mupdf ? "mupdf" : "poppler");
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            const std::vector<picture> got = rendered(outputs[k], r, 36);
            const std::vector<picture> own = rendered(twins[r][k], r, 36);
            const std::vector<picture> other =
                rendered(twins[r == renderer::mupdf ? renderer::poppler : renderer::mupdf][k], r, 36);
            ASSERT_FALSE(got.empty()) << outputs[k].filename();
            ASSERT_EQ(got.size(), own.size()) << outputs[k].filename();
            ASSERT_EQ(got.size(), other.size()) << outputs[k].filename();
            for (std::size_t p = 0; p < got.size(); ++p) {
                const difference a = compare(got[p], own[p]), b = compare(got[p], other[p]);
                const difference& d = a.differing <= b.differing ? a : b;
                // Edges drawn from vectors and from a picture of them differ a little.
                EXPECT_TRUE(d.differing >= 0 && d.differing <= 40 + d.inked / 8)
                    << outputs[k].filename() << " page " << p + 1 << ": " << d.differing << " of " << d.inked
                    << " drawn pixels differ";
            }
        }
    }
}

// A kind of annotation no appearance can be made for (a projection) is told, naming its
// page, and the others of its page are still drawn.
using MissingAppearanceRun = vexa_test::run_script_home<>;

TEST_F(MissingAppearanceRun, AKindNoneCanBeMadeForIsToldNamingItsPage)
{
    const std::string input = annotated_pages(1, [](int page) {
        const std::string p = " /P " + std::to_string(3 + page) + " 0 R /F 4";
        return std::vector<std::string>{page == 1 ? "<< /Type /Annot /Subtype /Projection" + p + " /Rect [100 200 120 220] >>"
                                                  : "<< /Type /Annot /Subtype /Square" + p +
                                                        " /Rect [220 330 360 450] /C [1 0 0] /BS << /W 5 >> >>"};
    }, "");
    std::string said;
    const std::vector<fs::path> outputs = replayed(dir_.path(), all_steps().at("ups"), false, input, said);
    ASSERT_EQ(outputs.size(), 1u) << said;
    EXPECT_NE(said.find("warning: Page 2 of job.pdf: its Projection annotation prints but has no appearance, and "
                        "none could be made for it; it is not drawn on the placed page."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Page 1 of job.pdf: its"), std::string::npos) << said;
    EXPECT_EQ(said.find("Page 3 of job.pdf: its"), std::string::npos) << said;
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", outputs[0].string()}).exit_code, 0);
}

// A field that has an appearance prints it as it is, even in a form that asks for its
// appearances to be made: it may show the value as its maker formatted it.
TEST_F(MissingAppearanceRun, AFieldWithAnAppearancePrintsItAsItIs)
{
    const std::string shown = "/Tx BMC BT /Helv 24 Tf 0 g 4 20 Td ($1,234.00) Tj ET EMC";
    const std::string font = std::to_string(4 + page_count) + " 0 R";
    // The appearance is the object after the fields, shared by the eight of them.
    const std::string ap = std::to_string(first_annot + page_count) + " 0 R";
    const std::string input = annotated_pages(
        1,
        [&](int page) {
            return std::vector<std::string>{"<< /Type /Annot /Subtype /Widget /FT /Tx /T (amount" +
                                            std::to_string(page) + ") /V (1234) /F 4 /P " +
                                            std::to_string(3 + page) +
                                            " 0 R /Rect [50 250 350 330] /DA (/Helv 24 Tf 0 g) /AP << /N " + ap +
                                            " >> >>"};
        },
        " /AcroForm << /NeedAppearances true /DR << /Font << /Helv " + font + " >> >> >>",
        {stream_object("/Type /XObject /Subtype /Form /BBox [0 0 300 80] /Resources << /Font << /Helv " + font +
                           " >> >>",
                       shown)});
    std::string said;
    const std::vector<fs::path> outputs = replayed(dir_.path(), all_steps().at("ups"), false, input, said);
    ASSERT_EQ(outputs.size(), 1u) << said;
    const auto text = vexa_test::run_command({"mutool", "draw", "-q", "-F", "txt", "-o", "-", outputs[0].string()});
    EXPECT_NE(text.output.find("$1,234.00"), std::string::npos) << text.output;
    EXPECT_EQ(text.output.find("1234\n"), std::string::npos) << text.output;
}

INSTANTIATE_TEST_SUITE_P(tools, missing_appearances, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<appearance_case>& info) { return info.param.name; });
