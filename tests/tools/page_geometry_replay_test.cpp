// Pages that a viewer shows alike, however their geometry is stored: turned by /Rotate (on
// the page or on its node of the page tree), with their boxes off the origin or below it, or
// counted in a /UserUnit. Every tool that places pages or builds new ones (or pictures of
// them), replayed through run_script, must make of each of them the output it makes of the
// plain page, pixel for pixel (give or take an edge a pixel wide): a page turned the wrong
// way, shifted by a box's offset, cut by the wrong box or placed at the wrong size shows up
// as a difference.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <QFileInfo>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_support.h"
#include "rendered_pages.h"

namespace {

using matrix = std::array<double, 6>; // a b c d e f, as a PDF cm operator takes them

// m, then n.
matrix then(const matrix& m, const matrix& n)
{
    return {m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3],        m[2] * n[0] + m[3] * n[2],
            m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// How a stored page is shown.
struct geometry {
    const char* name;
    int turn;            // /Rotate
    bool turn_on_node;   // the turn given by the page tree's node instead of the page
    double left, bottom; // the media box's lower-left corner, in the page's units
    double unit;         // /UserUnit
    bool crop_past_media = false; // the media box is what shows, the crop box reaches past it
};

// The page as shown, in points from its shown lower-left corner: a media box 320 x 440 with
// the crop, bleed and trim boxes inside it, each painted in a colour of its own, a frame on
// the trim box, a red square at its top left, a green one at its bottom right and the page's
// number as bars along the top.
constexpr double shown_w = 320, shown_h = 440;
constexpr std::array<double, 4> crop{10, 10, 310, 430}, bleed{16, 16, 304, 424}, trim{24, 24, 296, 416};

std::string drawing(int number)
{
    const auto re = [](const std::array<double, 4>& r) {
        return num(r[0]) + " " + num(r[1]) + " " + num(r[2] - r[0]) + " " + num(r[3] - r[1]) + " re f\n";
    };
    std::string s = "1 0 1 rg 0 0 320 440 re f\n0.8 0.8 0.8 rg " + re(crop) + "0.6 1 0.6 rg " + re(bleed) +
                    "1 1 1 rg " + re(trim) + "0 0 1 RG 4 w 26 26 268 388 re S\n1 0 0 rg 32 368 40 40 re f\n" +
                    "0 0.5 0 rg 264 32 24 24 re f\n0 0 0 rg\n";
    for (int i = 0; i < number; ++i)
        s += num(110 + i * 20) + " 370 10 30 re f\n";
    return s;
}

// Shown points to the page's own space: turned back, moved to the media box's corner and
// counted in its units.
matrix to_page(const geometry& g)
{
    const bool quarter = g.turn % 180 != 0;
    const double w = quarter ? shown_h : shown_w, h = quarter ? shown_w : shown_h; // as stored, in points
    matrix m{1, 0, 0, 1, 0, 0};
    switch (g.turn) {
    case 90: m = {0, 1, -1, 0, w, 0}; break;
    case 180: m = {-1, 0, 0, -1, w, h}; break;
    case 270: m = {0, -1, 1, 0, 0, h}; break;
    default: break;
    }
    return then(m, {1 / g.unit, 0, 0, 1 / g.unit, g.left, g.bottom});
}

std::string box(const matrix& m, const std::array<double, 4>& r)
{
    const double xs[2] = {m[0] * r[0] + m[2] * r[1] + m[4], m[0] * r[2] + m[2] * r[3] + m[4]};
    const double ys[2] = {m[1] * r[0] + m[3] * r[1] + m[5], m[1] * r[2] + m[3] * r[3] + m[5]};
    return "[" + num(std::min(xs[0], xs[1])) + " " + num(std::min(ys[0], ys[1])) + " " + num(std::max(xs[0], xs[1])) +
           " " + num(std::max(ys[0], ys[1])) + "]";
}

// Four such pages, numbered 1 to 4.
void write_input(const QString& file, const geometry& g)
{
    const matrix m = to_page(g);
    std::string cm;
    for (double v : m)
        cm += num(v) + " ";
    std::string kids;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    for (int p = 1; p <= 4; ++p) {
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        const std::array<double, 4> media = g.crop_past_media ? crop : std::array<double, 4>{0, 0, shown_w, shown_h};
        const std::array<double, 4> cropped =
            g.crop_past_media ? std::array<double, 4>{crop[0] - 30, crop[1] - 40, crop[2] + 25, crop[3] + 35} : crop;
        std::string dict = "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R /MediaBox " +
                           box(m, media) + " /CropBox " + box(m, cropped) + " /BleedBox " + box(m, bleed) +
                           " /TrimBox " + box(m, trim);
        if (g.turn && !g.turn_on_node)
            dict += " /Rotate " + std::to_string(g.turn);
        if (g.unit != 1)
            dict += " /UserUnit " + num(g.unit);
        objects.push_back(dict + " >>");
        const std::string content = cm + "cm\n" + drawing(p);
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 4 /Resources << >>" +
                 (g.turn_on_node ? " /Rotate " + std::to_string(g.turn) : std::string()) + " >>";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(vexa_test::classic_pdf(objects)));
}

const geometry plain{"plain", 0, false, 0, 0, 1};
const geometry awkward[] = {
    {"turned 90", 90, false, 0, 0, 1},
    {"turned 180", 180, false, 0, 0, 1},
    {"turned 270 by its node", 270, true, 0, 0, 1},
    {"boxes below the origin", 0, false, -300, -150.5, 1},
    {"boxes off the origin", 0, false, 200, 300, 1},
    {"user unit 2", 0, false, 0, 0, 2},
    {"turned 90 in user unit 2.5, below the origin", 90, false, -40, -70, 2.5},
    {"a crop box past the media box", 0, false, 0, 0, 1, true},
    {"a crop box past the media box, turned 90 by its node", 90, true, -15, 25, 1, true},
};

// A page rendered with pdftoppm at 50 dpi, its crop box as a viewer shows it, or a picture
// a step wrote, decoded.
using tools_test::picture;

// The pictures "<prefix>*.ppm", in the order of their names.
std::vector<picture> read_pictures(const QString& prefix)
{
    std::vector<picture> pages;
    QDir dir(QFileInfo(prefix).path());
    for (const QString& name : dir.entryList({QFileInfo(prefix).fileName() + "*.ppm"}, QDir::Files, QDir::Name))
        pages.push_back(tools_test::read_ppm(dir.filePath(name).toStdString()));
    return pages;
}

std::vector<picture> render(const QString& pdf, const QString& prefix)
{
    if (vexa_test::run_command({"pdftoppm", "-r", "50", "-cropbox", pdf.toStdString(), prefix.toStdString()})
            .exit_code != 0)
        return {};
    return read_pictures(prefix);
}

// The JPEG files a step wrote into `dir`, decoded pixel for pixel, in the order of their names.
std::vector<picture> decode_jpegs(const QString& dir, const QString& prefix)
{
    for (const QString& name : QDir(dir).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        if (vexa_test::run_command({"mutool", "draw", "-q", "-r", "72", "-F", "ppm", "-o",
                                    (prefix + name + ".ppm").toStdString(), (dir + "/" + name).toStdString()})
                .exit_code != 0)
            return {};
    return read_pictures(prefix);
}

bool alike(const unsigned char* a, const unsigned char* b)
{
    return std::abs(a[0] - b[0]) <= 80 && std::abs(a[1] - b[1]) <= 80 && std::abs(a[2] - b[2]) <= 80;
}

// Empty when the pages show the same; else what differs. A renderer may set an edge a
// pixel either way when the same page is placed by a matrix that differs in its last
// digits, so a pixel counts as different only when nothing next to it in the other page
// matches it, both ways round.
std::string differences(const std::vector<picture>& a, const std::vector<picture>& b)
{
    if (a.size() != b.size())
        return std::to_string(b.size()) + " pages instead of " + std::to_string(a.size());
    for (std::size_t p = 0; p < a.size(); ++p) {
        if (a[p].width != b[p].width || a[p].height != b[p].height)
            return "page " + std::to_string(p + 1) + " is " + std::to_string(b[p].width) + " x " +
                   std::to_string(b[p].height) + " px instead of " + std::to_string(a[p].width) + " x " +
                   std::to_string(a[p].height);
        const auto unmatched = [&](const picture& x, const picture& y) {
            int count = 0;
            for (int j = 0; j < x.height; ++j)
                for (int i = 0; i < x.width; ++i) {
                    bool found = false;
                    for (int dj = -1; dj <= 1 && !found; ++dj)
                        for (int di = -1; di <= 1 && !found; ++di) {
                            const int u = i + di, v = j + dj;
                            found = u >= 0 && v >= 0 && u < y.width && v < y.height && alike(x.at(i, j), y.at(u, v));
                        }
                    count += !found;
                }
            return count;
        };
        const int n = unmatched(a[p], b[p]) + unmatched(b[p], a[p]);
        if (n > 0)
            return "page " + std::to_string(p + 1) + ": " + std::to_string(n) + " pixels differ";
    }
    return {};
}

struct step {
    const char* name;
    const char* script; // the recorded step; for the manual imposition window its layout file instead
    bool by_hand = false;
    bool backs = false; // by hand: the backs written
};

// Runs the step over the four pages of geometry g in a folder of its own; the output's pages rendered,
// or the reason there are none.
std::vector<picture> replay(const QString& dir, const step& s, const geometry& g, std::string& failure)
{
    QDir().mkpath(dir + "/data");
    QDir().mkpath(dir + "/home");
    write_input(dir + "/job.pdf", g);
    const QString file = dir + (s.by_hand ? "/layout.txt" : "/s.sts");
    QFile script(file);
    if (!script.open(QIODevice::WriteOnly))
        return failure = "cannot write the script", std::vector<picture>();
    script.write(s.script);
    script.close();
    const QByteArray data = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", (dir + "/data").toUtf8());
    qputenv("HOME", (dir + "/home").toUtf8());
    std::vector<std::string> argv{RUN_SCRIPT, "--yes", file.toStdString(), (dir + "/job.pdf").toStdString()};
    if (s.by_hand)
        argv = {RUN_SCRIPT, "--manual", argv[2], "--yes", argv[3]};
    if (s.backs)
        argv.insert(argv.begin() + 3, "--back");
    const auto r = vexa_test::run_command(argv);
    qputenv("XDG_DATA_HOME", data);
    qputenv("HOME", home);
    const auto at = r.output.find("output: ");
    if (r.exit_code != 0 || at == std::string::npos)
        return failure = r.output, std::vector<picture>();
    const std::string output = r.output.substr(at + 8, r.output.find('\n', at) - at - 8);
    if (QString::fromStdString(output).endsWith(".jpg"))
        return decode_jpegs(dir, dir + "/page");
    const auto check = vexa_test::run_command({"qpdf", "--check", output});
    if (check.exit_code != 0)
        return failure = check.output, std::vector<picture>();
    return render(QString::fromStdString(output), dir + "/page");
}

void PrintTo(const step& s, std::ostream* os)
{
    *os << s.name;
}

class page_geometry : public ::testing::TestWithParam<step> {};

} // namespace

TEST_P(page_geometry, ShowsEveryStoredGeometryAsThePlainPage)
{
    vexa_test::temp_dir tmp;
    const QString dir = QString::fromStdString(tmp.path().string());
    std::string failure;
    const std::vector<picture> expected = replay(dir + "/plain", GetParam(), plain, failure);
    ASSERT_FALSE(expected.empty()) << failure;
    int n = 0;
    for (const geometry& g : awkward) {
        SCOPED_TRACE(g.name);
        const std::vector<picture> got = replay(dir + "/" + QString::number(++n), GetParam(), g, failure);
        ASSERT_FALSE(got.empty()) << failure;
        EXPECT_EQ(differences(expected, got), "");
    }
}

// A /Rotate that is no quarter turn, which viewers show upright or at the nearest quarter
// turn as they please: a tool that places pages cannot show such a page as the user sees it,
// so it refuses the input and says why, rather than write sheets without the page.
TEST_P(page_geometry, RefusesAPageTurnedByNoQuarterTurnInsteadOfLeavingItOut)
{
    if (std::string_view(GetParam().name) == "pdf_jpeg")
        GTEST_SKIP() << "the pictures are the renderer's, as the viewer shows the page";
    vexa_test::temp_dir tmp;
    std::string failure;
    const std::vector<picture> got =
        replay(QString::fromStdString(tmp.path().string()), GetParam(), {"turned 45", 45, false, 0, 0, 1}, failure);
    EXPECT_TRUE(got.empty()) << "written with " << got.size() << " pages";
    EXPECT_NE(failure.find("is turned by 45 degrees, which is no quarter turn: it cannot be placed."), std::string::npos)
        << failure;
}

// The manual imposition window's layout file: each page at the size its crop box shows,
// upright and at the three quarter turns on the first sheet; on the second, scaled, at a
// free angle, twice over and partly off the sheet. No edge of a page falls on a pixel's
// edge at 50 dpi, on the front or mirrored on the back, where the renderer may draw the
// pixel just outside the crop box or not as rounding takes it.
constexpr const char* manual_layout =
    "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n2\n"
    "1~105.83~148.17~1~~10.3~170.3~1^2~105.83~148.17~1~90~140~10.3~1^3~105.83~148.17~1~180~125.3~180.1~1^"
    "4~105.83~148.17~1~270~300.4~300~1^2~105.83~148.17~2~~20~100.2~0.5^1~105.83~148.17~2~30~150~250~0.8^"
    "4~105.83~148.17~2~90~60.1~380.1~1.2^3~105.83~148.17~2~~250.1~420.3~1";

// Tools that place pages on sheets or build new pages of them, each with settings that turn,
// cut or move what it places.
INSTANTIATE_TEST_SUITE_P(
    tools, page_geometry,
    ::testing::Values(
        step{"ups", "ups\r\nx~|\r\n"},
        step{"ups_bleed", "ups\r\nsh_wd~460.00mm|sh_ht~320.00mm|prt_wd~450.00mm|prt_ht~310.00mm|rows~1|columns~2|"
                          "bleed~3.00mm|xg~7.30mm|r_mark~1|\r\n"},
        step{"ups_head", "ups\r\nsh_wd~460.00mm|sh_ht~480.00mm|prt_wd~450.00mm|prt_ht~470.00mm|rows~2|columns~2|"
                         "head~1|\r\n"},
        step{"gang", "gang\r\nsh_wd~330.00mm|sh_ht~480.00mm|prt_wd~320.00mm|prt_ht~470.00mm|duplex~0|auto_rotate~1|"
                     "bleed~2.00mm|\r\n"},
        step{"single_copy", "single_copy\r\nsh_wd~460.00mm|sh_ht~480.00mm|prt_wd~450.00mm|prt_ht~470.00mm|"
                            "head_to_head~1|bleed~2.70mm|\r\n"},
        step{"signature", "signature\r\nadd_blanks~1|bleed~3.00mm|\r\n"},
        step{"centre_pin", "centre_pin\r\nhor~1|bleed~2.00mm|\r\n"},
        step{"labels", "labels\r\nsh_wd~470.00mm|sh_ht~420.00mm|bleed~1.30mm|rotate~#270|\r\n"},
        step{"join", "join\r\ng_x~6.35mm|bleed~3.00mm|\r\n"}, step{"ss_perfect", "ss_perfect\r\nx~|\r\n"},
        step{"tile", "tile\r\nset_names~-1|sh_wd~100mm|sh_ht~120mm|prt_wd~90mm|prt_ht~110mm|overlap~5mm|"
                     "info_space~5mm|duplex~0|auto_rotate~1|\r\n"},
        step{"split", "split\r\nolap~4.40mm|margin~6.10mm|\r\n"},
        step{"scale", "scale\r\nvalues~1|s_width~203.30mm|s_height~281.70mm|\r\n"},
        step{"resize", "resize\r\ntopm~5.00mm|leftm~5.00mm|rightm~5.00mm|bottomm~5.00mm|\r\n"},
        step{"duplicate", "duplicate\r\npg_no~2|delete_others~1|times~2|page_wise~0|\r\n"},
        step{"opacity", "opacity\r\nstroke_opacity_value~40|fill_opacity_value~40|same_value~1|ex_pages~1,3|\r\n"},
        step{"add_text", "add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|\r\n"},
        step{"combine_hor", "combine\r\nname_sort~0|odd_even~0|join_hor~1|gx~5.00mm|\r\n"},
        // Pictures of the pages, as the viewer shows them.
        step{"pdf_jpeg", "pdf_jpeg\r\npg_no~|jpeg_res~36|cspace~0|folder_choice~0|\r\n"},
        // Placed by hand from a layout file.
        step{"manual", manual_layout, true},
        // The same layout's backs: each page at the mirror image of its place.
        step{"manual_back", manual_layout, true, true}),
    [](const ::testing::TestParamInfo<step>& info) { return std::string(info.param.name); });
