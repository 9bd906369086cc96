// Every writer that builds sheets, run over layouts at and beyond the sheet's and the
// plate's edges: a layout that fits is written without a word, one that must not be
// printed is refused before a file exists, and one that is printed with something off the
// sheet is written and the user told how much.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>

#include "imposition/centre_pin/centre_pin_writer.h"
#include "imposition/gang/gang_writer.h"
#include "imposition/labels/labels_writer.h"
#include "imposition/manual/manual_layout.h"
#include "imposition/manual/manual_writer.h"
#include "imposition/signature/signature_writer.h"
#include "imposition/single_copy/single_copy_writer.h"
#include "gang_test_support.h"
#include "labels_test_support.h"
#include "nup_writer_test_support.h"
#include "pagetools/combine/combine_writer.h"
#include "pagetools/join/join_writer.h"
#include "pagetools/tile/tile_writer.h"
#include "signature_test_support.h"

using namespace imposition;
using namespace nup_test;

namespace {

constexpr double pt_per_mm = 72.0 / 25.4;

// What a run did, whichever writer ran it.
struct outcome {
    bool ok = false;
    QString output, error;
    QStringList warnings;
};

// Warnings reach the user through the reporter or with the result: both are collected.
struct collecting_reporter : toolkit::reporter {
    QStringList notes;
    collecting_reporter()
    {
        warning = [this](const QString& t) { notes << t; };
        ask_yes_no = [](const QString&) { return true; };
    }
};

outcome from(const toolkit::write_result& r, const collecting_reporter& report)
{
    return {r.ok, r.output, r.error, report.notes + r.warnings};
}

enum class expect { fits, warns, refused };

struct tool_case {
    const char* name;
    std::function<outcome(const std::filesystem::path& dir)> run;
    expect what;
    const char* text; // the warning or refusal (a part of it where it ends in a measure)
};

// The gang tests' sheet, one side: 1000 x 700 pt, print area 900 x 620, gutters 10.
gang_settings gang_sheet()
{
    gang_settings s = gang_test::g1_settings();
    s.duplex = false;
    return s;
}

outcome gang(const std::filesystem::path& dir, const gang_settings& s, const std::vector<page_def>& pages)
{
    engine::pdf_engine pdf;
    collecting_reporter report;
    return from(write_gang(s, pdf, qpath(make_input(dir / "gang.pdf", pages)), report), report);
}

gang_settings on_plate(gang_settings s, double w, double h)
{
    s.plate_names = 1;
    s.pl_x = w;
    s.pl_y = h;
    return s;
}

// Eight-page portrait signatures of A5 on a 320 x 475 mm sheet (turned to fit).
signature_settings signature_sheet()
{
    signature_settings s = signature_test::with_template(signature_test::portrait_8);
    s.sh_wd = 907.09;
    s.sh_ht = 1346.46;
    s.inner = false; // the pages abut: inner marks would only be told as left out
    return s;
}

outcome signature(const std::filesystem::path& dir, const signature_settings& s)
{
    engine::pdf_engine pdf;
    collecting_reporter report;
    signature_result r;
    write_signature(s, pdf, report, qpath(make_a5_input(dir / "book.pdf", 16)), r);
    return from(r, report);
}

// 220 x 310 mm, print area 215 x 305 mm, no cut marks, duplex: four A6 cells.
single_copy_settings single_copy_sheet()
{
    single_copy_settings s;
    single_copy_geometry& g = s.geometry;
    g.sheet_w = 623.62;
    g.sheet_h = 878.74;
    g.print_w = 609.45;
    g.print_h = 864.57;
    g.cut_marks = false;
    g.duplex = true;
    return s;
}

outcome single_copy(const std::filesystem::path& dir, const single_copy_settings& s)
{
    engine::pdf_engine pdf;
    collecting_reporter report;
    const auto in = make_input(dir / "job.pdf", std::vector<page_def>(8, page_def{297.64, 419.53, 0}));
    return from(write_single_copy(s, pdf, qpath(in), report), report);
}

// 50 x 30 mm labels with 4 mm rectangle marks 2 mm beyond each row's ends, on the label
// tests' 320 x 475 mm sheet (gutters 3 and 5 mm, bottom margin 10 mm).
labels_settings label_sheet(const std::filesystem::path& dir, std::int64_t copies)
{
    const QString design = qpath(make_input(dir / "label.pdf", {{50 * pt_per_mm, 30 * pt_per_mm, 0}}));
    labels_settings s = labels_test::lbl_settings(design, design, label_alignment::top);
    s.designs = {{design, copies, 0}};
    s.reg_mark = label_mark::rectangle;
    s.rm_width = 4;
    s.rm_height = 4;
    s.rm_offset = 2;
    return s;
}

outcome labels(const labels_settings& s)
{
    engine::pdf_engine pdf;
    collecting_reporter report;
    return from(impose_labels(s, pdf, report), report);
}

// One A4 page typed at (x, y) mm on the 320 x 475 mm sheet.
outcome manual(const std::filesystem::path& dir, const char* x, const char* y, bool back = false)
{
    manual_layout l;
    l.load_pages({{210, 297}});
    l.rows[0] = {"1", "210", "297", "1", "", x, y, "1"};
    l.back_side = back;
    engine::pdf_engine pdf;
    collecting_reporter report;
    toolkit::write_result r;
    write_manual(l.write_settings(), pdf, report, qpath(make_input(dir / "a4.pdf", {{a4_w, a4_h}})), r);
    return from(r, report);
}

outcome nup(const std::filesystem::path& dir, const nup_settings& s,
            bool (*writer)(const nup_settings&, engine::pdf_engine&, const toolkit::reporter&, const QString&,
                           nup_result&, const QStringList&) = write_nup)
{
    engine::pdf_engine pdf;
    collecting_reporter report;
    nup_result r;
    writer(s, pdf, report, qpath(make_a5_input(dir / "ups.pdf", 2)), r, {});
    return from(r, report);
}

// Two copies across and two up on a sheet sized to them.
nup_settings auto_sheet()
{
    nup_settings s = custom_sheet();
    s.auto_ = true;
    set(s, "columns", "2");
    set(s, "rows", "2");
    return s;
}

outcome centre_pin(const std::filesystem::path& dir)
{
    centre_pin_settings s;
    s.cut_marks = true;
    s.extra = 0;
    s.bleed = 0;
    s.desc = "[filename]";
    engine::pdf_engine pdf;
    collecting_reporter report;
    const auto in = make_a5_input(dir / "book.pdf", 8);
    return from(write_centre_pin(s, pdf, qpath(in), report), report);
}

outcome join(const std::filesystem::path& dir, std::optional<double> gutter)
{
    pagetools::join_settings s;
    s.jpages = "1,2";
    s.g_x = gutter;
    engine::pdf_engine pdf;
    collecting_reporter report;
    const auto in = make_input(dir / "pair.pdf", {{50, 400, 0}, {300, 400, 0}});
    return from(pagetools::write_joined(s, pdf, qpath(in), report), report);
}

outcome join_side(const std::filesystem::path& dir, double side_height)
{
    pagetools::combine_settings s;
    s.right_side = true;
    engine::pdf_engine pdf;
    collecting_reporter report;
    const auto page = make_input(dir / "page.pdf", {{300, 400, 0}});
    const auto side = make_input(dir / "side.pdf", {{100, side_height, 0}});
    return from(pagetools::do_join(s, pdf, {qpath(page), qpath(side)}, report), report);
}

// An A2 poster tiled onto A4 with a 10 mm margin and info space, or onto sheets no
// larger than the print area and no info space: the captions then have no room.
outcome tile(const std::filesystem::path& dir, bool tight, double print_width = 538.58)
{
    pagetools::tile_settings s{.sh_wd = tight ? 538.58 : 595.28,
                               .sh_ht = tight ? 785.20 : 841.89,
                               .prt_wd = print_width,
                               .prt_ht = 785.20,
                               .overlap = 28.35,
                               .info_space = tight ? 0 : 28.35,
                               .auto_rotate = false};
    engine::pdf_engine pdf;
    collecting_reporter report;
    const auto in = make_input(dir / "poster.pdf", {{1190.55, 1683.78, 0}});
    return from(pagetools::write_tiled(s, pdf, qpath(in), report), report);
}

} // namespace

TEST(PlacementAcrossWriters, FitsWarnsOrRefuses)
{
    const tool_case cases[] = {
        // Gang: across the packing direction a page may reach into the margin, not past the
        // sheet's edge.
        {"gang fits", [](auto d) { return gang(d, gang_sheet(), {{400, 300}, {450, 300}, {900, 200}}); }, expect::fits,
         ""},
        {"gang height-wise, a page wider than the sheet",
         [](auto d) { return gang(d, gang_sheet(), {{400, 300}, {1200, 300}}); }, expect::warns,
         "1 page lies partly outside the sheet"},
        {"gang height-wise, a page 50 pt wider than the print area",
         [](auto d) { return gang(d, gang_sheet(), {{950, 300}}); }, expect::fits, ""},
        {"gang width-wise, a page taller than the print area",
         [](auto d) {
             gang_settings s = gang_sheet();
             s.width_wise = true;
             s.height_wise = false;
             return gang(d, s, {{300, 650}});
         },
         expect::fits, ""},
        {"gang width-wise, a page running past the sheet's top",
         [](auto d) {
             gang_settings s = gang_sheet();
             s.width_wise = true;
             s.height_wise = false;
             return gang(d, s, {{300, 661}});
         },
         expect::warns, "1 page lies partly outside the sheet"},
        {"gang width-wise fits", [](auto d) {
             gang_settings s = gang_sheet();
             s.width_wise = true;
             s.height_wise = false;
             return gang(d, s, {{300, 620}, {580, 300}});
         },
         expect::fits, ""},
        // A plate smaller than the sheet carries it overhanging; the pages its edges cut are told.
        {"gang on a plate smaller than the sheet",
         [](auto d) { return gang(d, on_plate(gang_sheet(), 850.39, 566.93), {{400, 300}}); }, expect::warns,
         "1 page lies partly outside the plate"},
        {"gang on a plate as large as the sheet",
         [](auto d) { return gang(d, on_plate(gang_sheet(), 1000, 700), {{400, 300}}); }, expect::fits, ""},

        // Signatures: the sheet against the plate, the block against the sheet.
        {"signature fits", [](auto d) { return signature(d, signature_sheet()); }, expect::fits, ""},
        // A plate smaller than the sheet carries it overhanging; the pages its edges cut are told.
        {"signature on a 300 x 200 mm plate",
         [](auto d) {
             signature_settings s = signature_sheet();
             s.plate_names = 1;
             s.pl_x = 300;
             s.pl_y = 200;
             return signature(d, s);
         },
         expect::warns, "16 pages lie partly outside the plate"},
        {"signature lifted past the sheet's top by the gripper",
         [](auto d) {
             signature_settings s = signature_sheet();
             s.plate_names = 1;
             s.pl_x = 550;
             s.pl_y = 400;
             s.pl_g = 30;
             return signature(d, s);
         },
         expect::warns, "8 pages lie partly outside the sheet"},

        // Single copy: typed margins are kept, the copies they push off the sheet counted.
        {"single copy fits", [](auto d) { return single_copy(d, single_copy_sheet()); }, expect::fits, ""},
        {"single copy, left margin 100 mm and bottom margin 200 mm",
         [](auto d) {
             single_copy_settings s = single_copy_sheet();
             s.geometry.left_margin = 100 * pt_per_mm;
             s.geometry.bottom_margin = 200 * pt_per_mm;
             return single_copy(d, s);
         },
         expect::warns, "outside the sheet"},
        // Single copy: typed counts are not tested against the sheet; three columns of
        // A6 (315 mm) run off both side edges of the 220 mm sheet, the copies in the
        // outer columns cut there.
        {"single copy, three typed columns on a sheet for two",
         [](auto d) {
             single_copy_settings s = single_copy_sheet();
             s.geometry.columns = 3;
             s.geometry.rows = 2;
             return single_copy(d, s);
         },
         expect::warns, "6 copies lie partly outside the sheet"},
        // Single copy: the same gauges, counted alike over every sheet side.
        {"single copy with side lay on a sheet with room for it",
         [](auto d) {
             single_copy_settings s = single_copy_sheet();
             s.geometry.sheet_w += 2 * 20 * pt_per_mm;
             s.geometry.print_w += 2 * 20 * pt_per_mm;
             s.side_lay = true;
             return single_copy(d, s);
         },
         expect::fits, ""},
        // A left margin of 3 mm: on each of the two sides the left gauge, reaching 4 mm in,
        // lies over the bottom row's first copy.
        {"single copy with side lay over the copies",
         [](auto d) {
             single_copy_settings s = single_copy_sheet();
             s.geometry.duplex = false;
             s.geometry.left_margin = 3 * pt_per_mm;
             s.side_lay = true;
             return single_copy(d, s);
         },
         expect::warns, "The side-lay marks lie over 2 copies"},
        // A plate smaller than the sheet carries it overhanging; the pages its edges cut are told.
        {"single copy on a plate smaller than the sheet",
         [](auto d) {
             single_copy_settings s = single_copy_sheet();
             s.pl_x = 850.39;
             s.pl_y = 566.93;
             return single_copy(d, s);
         },
         expect::warns, "4 pages lie partly outside the plate"},

        // Labels: registration marks beyond the row's ends, or off the top, are told; so
        // are the labels of a row wider than the sheet.
        {"labels, five with their marks", [](auto d) { return labels(label_sheet(d, 5)); }, expect::fits, ""},
        // 315 mm of labels on 320 mm: both marks of each of the 13 rows stand 1 mm off.
        {"labels, six whose marks run off the sheet", [](auto d) { return labels(label_sheet(d, 6)); },
         expect::warns, "26 marks lie partly outside the sheet"},
        // 368 mm on 320 mm: the outer label at each end of the 13 rows cut, the next
        // ones past the edge, the marks off the sheet.
        {"labels, seven whose row runs off the sheet", [](auto d) { return labels(label_sheet(d, 7)); },
         expect::warns, "26 labels lie partly outside the sheet; 26 marks lie wholly outside the sheet"},
        {"labels, cross hairs on the top row's edge with no margin",
         [](auto d) {
             labels_settings s = label_sheet(d, 5);
             s.reg_mark = label_mark::cross_hair;
             s.rm_align = mark_location::design_top;
             s.bottom_margin = 0;
             s.yg = 0;
             return labels(s);
         },
         expect::warns, "2 marks lie partly outside the sheet"},

        // Manual: positions keep their sign; a page off the sheet is named by its row.
        {"manual fits", [](auto d) { return manual(d, "10", "310"); }, expect::fits, ""},
        {"manual, a page at X 500 mm", [](auto d) { return manual(d, "500", "310"); }, expect::warns,
         "1 page lies wholly outside the sheet (row 1)"},
        {"manual back, a page at X 500 mm", [](auto d) { return manual(d, "500", "310", true); }, expect::warns,
         "1 page lies wholly outside the sheet (row 1)"},
        {"manual, a page over the left edge", [](auto d) { return manual(d, "-50", "310"); }, expect::warns,
         "1 page lies partly outside the sheet"},

        // Multiple copies: the side-lay gauges reach 4 mm into the sheet.
        {"n-up on the custom sheet with side lay",
         [](auto d) {
             nup_settings s = custom_sheet();
             s.side_lay = true;
             return nup(d, s);
         },
         expect::fits, ""},
        {"n-up on an automatic sheet with side lay",
         [](auto d) {
             nup_settings s = auto_sheet();
             s.side_lay = true;
             return nup(d, s);
         },
         expect::warns, "The side-lay marks lie over 4 copies"},
        {"n-up on an automatic sheet", [](auto d) { return nup(d, auto_sheet()); }, expect::fits, ""},
        // OPA circles 10 mm in: the typed sheet keeps them where its typed margins put them
        // untold; an automatic sheet hugging its grid has them over its corner copies.
        {"n-up on the custom sheet with OPA circles reaching over the copies",
         [](auto d) {
             nup_settings s = custom_sheet();
             s.circle = true;
             set(s, "opa_dia", "10");
             set(s, "s_margin", "10");
             set(s, "t_margin", "10");
             return nup(d, s);
         },
         expect::fits, ""},
        {"work and turn on an automatic sheet with OPA circles",
         [](auto d) {
             nup_settings s = auto_sheet();
             s.circle = true;
             set(s, "opa_dia", "10");
             set(s, "s_margin", "10");
             set(s, "t_margin", "10");
             return nup(d, s, write_turn);
         },
         expect::warns, "The OPA marks lie over"},
        // A plate smaller than the sheet carries it overhanging; the pages its edges cut are told.
        {"n-up on a plate smaller than the sheet",
         [](auto d) {
             nup_settings s = custom_sheet();
             s.plate_names = 1;
             s.pl_x = 300;
             s.pl_y = 200;
             return nup(d, s);
         },
         expect::warns, "4 pages lie partly outside the plate; 4 pages lie wholly outside the plate"},
        {"work and turn fits", [](auto d) { return nup(d, custom_sheet(), write_turn); }, expect::fits, ""},
        {"work and turn pushed off the sheet by its left margin",
         [](auto d) {
             nup_settings s = custom_sheet();
             set(s, "left_margin", "250");
             return nup(d, s, write_turn);
         },
         expect::warns, "copies lie partly outside the sheet"},
        {"work and tumble fits", [](auto d) { return nup(d, custom_sheet(), write_tumble); }, expect::fits, ""},

        {"centre pin fits", [](auto d) { return centre_pin(d); }, expect::fits, ""},

        // Page tools that build sheets.
        {"join fits", [](auto d) { return join(d, 10.0); }, expect::fits, ""},
        {"join, a negative gutter pushes a page off", [](auto d) { return join(d, -200.0); }, expect::warns,
         "1 page lies partly outside the page"},
        {"combine's join on a side fits", [](auto d) { return join_side(d, 400); }, expect::fits, ""},
        {"combine's join on a side, a taller side piece", [](auto d) { return join_side(d, 500); }, expect::warns,
         "1 piece lies partly outside the page"},
        {"tile fits", [](auto d) { return tile(d, false); }, expect::fits, ""},
        {"tile without info space: the captions fall off the sheet", [](auto d) { return tile(d, true); },
         expect::warns, "9 captions lie wholly outside the sheet"},
        // A print area 620 pt wide centred on the 595.28 pt sheet: each of the 3 x 3 tiles
        // runs 12.36 pt past both side edges.
        {"tile, a print area wider than the sheet", [](auto d) { return tile(d, false, 620); }, expect::warns,
         "9 tiles lie partly outside the sheet"},
    };
    for (const tool_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const outcome o = c.run(dir.path());
        switch (c.what) {
        case expect::fits:
            EXPECT_TRUE(o.ok) << o.error.toStdString();
            EXPECT_TRUE(o.warnings.isEmpty()) << o.warnings.join(" / ").toStdString();
            EXPECT_TRUE(qpdf_clean(o.output.toStdString()));
            break;
        case expect::warns:
            EXPECT_TRUE(o.ok) << o.error.toStdString();
            EXPECT_TRUE(QFile::exists(o.output));
            EXPECT_TRUE(std::any_of(o.warnings.begin(), o.warnings.end(),
                                    [&](const QString& w) { return w.contains(QString::fromUtf8(c.text)); }))
                << c.text << " in: " << o.warnings.join(" / ").toStdString();
            break;
        case expect::refused:
            EXPECT_FALSE(o.ok);
            EXPECT_TRUE(o.error.startsWith(QString::fromUtf8(c.text))) << o.error.toStdString();
            EXPECT_FALSE(!o.output.isEmpty() && QFile::exists(o.output)) << "nothing is written";
            break;
        }
    }
}

TEST(PlacementAcrossWriters, ALayoutThatFitsIsWrittenAsBefore)
{
    // The check only reads the plan: a fitting layout's output is the same file whether
    // the check ran on it once or twice, and its pages are where they always were.
    vexa_test::temp_dir dir;
    const outcome first = gang(dir.path(), gang_sheet(), {{400, 300}, {450, 300}, {900, 200}});
    ASSERT_TRUE(first.ok);
    const std::string bytes = vexa_test::read_pdf_without_id(first.output.toStdString());
    const outcome again = gang(dir.path(), gang_sheet(), {{400, 300}, {450, 300}, {900, 200}});
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(vexa_test::read_pdf_without_id(again.output.toStdString()), bytes);
    const image img = render(first.output.toStdString(), 1);
    // Sorted by height: page 3 alone in the first row, pages 1 and 2 in the second.
    EXPECT_TRUE(near(img.at(50 + 450, 40 + 100), page_rgb(3)));
    EXPECT_TRUE(near(img.at(50 + 200, 250 + 150), page_rgb(1)));
    EXPECT_TRUE(near(img.at(460 + 225, 250 + 150), page_rgb(2)));
}

// Sheet sizes, Sheet cells and sheet counts load as the window held them (the writer
// refuses a sheet no page can have and more sheets than an output may have).
TEST(ManualLayoutFile, ValuesTheWindowCanHoldLoad)
{
    const auto layout = [](const QString& sheet_w, const QString& sheets, const QString& row_sheet) {
        return sheet_w + "\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n" + sheets + "\n1~210~297~" +
               row_sheet + "~~10~310~1";
    };
    const struct {
        const char* name;
        QString text;
        QString error; // empty: loads
    } cases[] = {
        {"as written by the program", layout("320.00", "1", "1"), {}},
        {"a row on no sheet", layout("320.00", "1", ""), {}},
        {"a row on sheet -5", layout("320.00", "1", "-5"), {}},
        {"a row on sheet abc", layout("320.00", "1", "abc"), {}},
        {"a row on sheet 99999999", layout("320.00", "1", "99999999"), {}},
        {"a row on sheet 0", layout("320.00", "1", "0"), {}},
        {"a row on the last sheet a file may have", layout("320.00", "1", "100000"), {}},
        {"a sheet of 1e308 mm", layout("1e308", "1", "1"), {}},
        {"a sheet of 0.0001 mm", layout("0.0001", "1", "1"), {}},
        {"a sheet of 5080 mm", layout("5080", "1", "1"), {}},
        {"a sheet count beyond what an output may have", layout("320.00", "100001", "1"), {}},
        {"no sheet counted, as \"Repeat every\" over the whole table leaves", layout("320.00", "0", "1"), {}},
        {"a negative sheet count", layout("320.00", "-1", "1"),
         "The layout file is damaged (line 12). Nothing was changed."},
        {"no sheet count", layout("320.00", "", "1"), "The layout file is damaged (line 12). Nothing was changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manual_layout l;
        EXPECT_EQ(l.load_text(c.text), c.error);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(l.rows.empty()) << "nothing was changed";
            EXPECT_EQ(l.sh_wd, QStringLiteral("320.00"));
        }
    }
}

// A page put on a sheet past the most an output may have, with its place or without it,
// is refused as a sheet count past it is: no sheets up to the limit written without it and
// told as created.
TEST(ManualWriter, APagePastTheLastSheetAnOutputMayHaveIsRefused)
{
    vexa_test::temp_dir dir;
    const auto input = make_input(dir / "a4.pdf", {{a4_w, a4_h}});
    const QString head = "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n";
    const QString limit = "The output would have 1,000,000,000 pages; an output may have at most 100,000 pages.";
    const std::pair<QString, QString> cases[] = {
        {head + "1\n1~210~297~1~~10~310~1^1~210~297~1000000000~~10~310~1",
         limit + " Row 2 places its page on sheet 1,000,000,000."},
        {head + "1000000000\n1~210~297~1~~10~310~1", limit},
        // A row cut short after its sheet: on that sheet without a place, it still asks for it.
        {head + "1\n1~210~297~1~~10~310~1^1~210~297~1000000000", limit + " Row 2 places its page on sheet 1,000,000,000."},
        {head + "1\n1~210~297~1000000000~~10^2~210~297~1000000000~~10~310~1",
         limit + " Row 1 places its page on sheet 1,000,000,000."},
    };
    for (const auto& [layout, error] : cases) {
        SCOPED_TRACE(layout.toStdString());
        manual_layout l;
        ASSERT_EQ(l.load_text(layout), "");
        engine::pdf_engine pdf;
        toolkit::write_result r;
        EXPECT_FALSE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), r));
        EXPECT_EQ(r.error, error);
        EXPECT_FALSE(QFile::exists(r.output));
    }
}

TEST(ManualWriter, SheetsAPageCannotHaveAreRefused)
{
    vexa_test::temp_dir dir;
    const auto input = make_input(dir / "a4.pdf", {{a4_w, a4_h}});
    for (const double side : {0.0001, 1e308}) {
        manual_write_settings s;
        s.sheet_width = side;
        s.sheet_height = 475;
        s.sheets = 1;
        engine::pdf_engine pdf;
        toolkit::write_result r;
        EXPECT_FALSE(write_manual(s, pdf, toolkit::reporter{}, qpath(input), r));
        EXPECT_EQ(r.error, QStringLiteral("The sheet size must be from 1.06 to 5080.00 mm."));
        EXPECT_FALSE(QFile::exists(r.output));
    }
}

// The gang, single-copy and signature writers write the plate description below the
// sheet's foot. Without a plate the page is the sheet and the line lies wholly below it;
// on a plate it prints when the plate leaves room below the sheet, and is cut by the
// plate's foot when it leaves too little. A line that does not print whole is told, sheet
// by sheet, and keeps its place.
TEST(PlacementAcrossWriters, APlateDescriptionThatDoesNotPrintWholeIsTold)
{
    enum class plate { none, room, tight };
    const struct {
        const char* name;
        std::function<outcome(const std::filesystem::path&, plate)> run;
        double centre; // the sheet's centre across the plate, points
        int sheets;    // output pages
    } writers[] = {
        // 1000 x 700 pt on a 1100 x 900 pt plate: the line's baseline 57.37 pt below the sheet.
        {"gang",
         [](const std::filesystem::path& d, plate p) {
             gang_settings s = gang_sheet();
             if (p != plate::none) {
                 s = on_plate(s, 1100, 900);
                 s.pl_o = p == plate::room ? 100 : 40;
             }
             s.plate_desc = "PLATE LINE";
             return gang(d, s, {{400, 300}});
         },
         550, 1},
        // 623.62 x 878.74 pt on a 700 x 1000 pt plate: the baseline 57.37 pt below the sheet.
        {"single copy",
         [](const std::filesystem::path& d, plate p) {
             single_copy_settings s = single_copy_sheet();
             s.geometry.duplex = false;
             if (p != plate::none) {
                 s.pl_x = 700;
                 s.pl_y = 1000;
                 s.pl_o = p == plate::room ? 100 : 40;
             }
             s.plate_desc = "PLATE LINE";
             return single_copy(d, s);
         },
         350, 2},
        // 320 x 475 mm on a 360 x 540 mm plate with no gripper: the baseline 43.2 pt below
        // the sheet.
        {"signature",
         [](const std::filesystem::path& d, plate p) {
             signature_settings s = signature_sheet();
             if (p != plate::none) {
                 s.plate_names = 1;
                 s.pl_x = 360;
                 s.pl_y = 540;
                 s.pl_o = p == plate::room ? 40 : 10;
             }
             s.plate_desc = "PLATE LINE";
             return signature(d, s);
         },
         180 * pt_per_mm, 4},
    };
    const struct {
        const char* name;
        plate on;
        const char* warning; // "%1": the sheets; empty: none
    } cases[] = {
        {"no plate", plate::none,
         "The plate description does not print on %1: it stands below the sheet, off the page. Choose a plate with "
         "room below the sheet."},
        {"a plate with room below the sheet", plate::room, ""},
        {"a plate with too little room below the sheet", plate::tight,
         "The plate description prints cut on %1: it runs off the page. Choose a plate with room for it below the "
         "sheet."},
    };
    for (const auto& w : writers)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            vexa_test::temp_dir dir;
            const outcome o = w.run(dir.path(), c.on);
            ASSERT_TRUE(o.ok) << o.error.toStdString();
            QStringList told;
            for (const QString& note : o.warnings)
                if (note.startsWith(QStringLiteral("The plate description")))
                    told << note;
            const QString sheets = QString::number(w.sheets) + (w.sheets == 1 ? " sheet" : " sheets");
            EXPECT_EQ(told, *c.warning ? QStringList{QString::fromUtf8(c.warning).arg(sheets)} : QStringList{});
            const std::filesystem::path output = o.output.toStdString();
            EXPECT_TRUE(qpdf_clean(output));
            const std::string text = page_text(output, 1);
            switch (c.on) {
            case plate::none: EXPECT_EQ(text.find("PLATE"), std::string::npos) << "the line is off the page"; break;
            case plate::room: EXPECT_NE(text.find("PLATE LINE"), std::string::npos) << text; break;
            case plate::tight: {
                // The letters' upper parts stand at the plate's foot.
                const image img = render(output, 1, 72);
                bool inked = false;
                for (double dx = -120; dx <= 120 && !inked; dx += 2)
                    inked = img.inked_near(w.centre + dx, 3, 2);
                EXPECT_TRUE(inked) << "the cut line prints at the plate's foot";
                break;
            }
            }
        }
}
