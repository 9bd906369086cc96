// Every writer that places pages shows them as they are: a page that relies on the initial
// graphics state, placed with the writer's marks and fills on, finds the initial state
// (read from the output's content streams) and prints the same inks in its cell as the
// input does (rendered); and the writer's own state is set inside q ... Q only.
#include "placed_state.h"
#include "fidelity_support.h"

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "imposition/centre_pin/centre_pin_writer.h"
#include "imposition/gang/gang_writer.h"
#include "imposition/labels/labels_writer.h"
#include "imposition/manual/manual_layout.h"
#include "imposition/manual/manual_writer.h"
#include "imposition/nup/nup_settings.h"
#include "imposition/nup/nup_writer.h"
#include "imposition/signature/signature_writer.h"
#include "imposition/single_copy/single_copy_writer.h"
#include "pagetools/add_text/add_text_writer.h"
#include "pagetools/combine/combine_writer.h"
#include "pagetools/join/join_writer.h"
#include "pagetools/resize/resize_writer.h"
#include "pagetools/shapes/shapes_writer.h"
#include "pagetools/tile/tile_writer.h"
#include "imposition/signature_test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using fidelity_test::make_default_state_pdf;
using fidelity_test::q;

// Writes the input with one writer, marks and fills on; the output's path, empty on failure.
struct writer_case {
    const char* name;
    // Returns an empty path on failure and leaves the reason in `error`, which the tests print.
    std::function<QString(const fs::path& input, engine::pdf_engine& pdf, QString& error)> write;
    // The whole page shows in one cell with nothing of the writer's own over it, so its
    // rendering compares with the input's (a tile shows a part; a stamp draws on the page).
    bool pixels = true;
};

// Fills the settings by field name and text through the writer's own table. The output path is
// handed on only when write_ups() reports success, so a failed run cannot pass a path to the
// readings.
QString nup(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    imposition::nup_settings s;
    s.unit = "pt";
    fidelity_test::set_texts(imposition::nup_table(), s,
                             {{"sh_wd", "600"}, {"sh_ht", "500"}, {"prt_wd", "580"}, {"prt_ht", "480"},
                              {"columns", "2"}, {"rows", "2"}, {"xg", "10"}, {"yg", "10"}, {"bleed_length", "10"},
                              {"bleed_offset", "4"}});
    fidelity_test::with_sheet_marks(s);
    s.job_desc = "[filename]";
    imposition::nup_result r;
    const bool ok = imposition::write_ups(s, pdf, {}, q(in), r);
    error = r.error;
    return ok ? r.output : QString();
}

// Uses the same sheet as nup() but sets no columns or rows.
QString gang(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    imposition::gang_settings s;
    s.unit = "pt";
    fidelity_test::set_texts(imposition::gang_table(), s,
                             {{"sh_wd", "600"}, {"sh_ht", "500"}, {"prt_wd", "580"}, {"prt_ht", "480"}, {"xg", "10"},
                              {"yg", "10"}, {"bleed_length", "10"}, {"bleed_offset", "4"}});
    fidelity_test::with_sheet_marks(s);
    // Set after the shared marks helper, so this value is the one that holds.
    s.duplex = false;
    const auto r = imposition::write_gang(s, pdf, q(in), {});
    error = r.error;
    return r.ok ? r.output : QString();
}

// `centre`: the sheet's centre marks and side registration marks, which cross the cell.
QString single_copy(const fs::path& in, engine::pdf_engine& pdf, QString& error, bool centre)
{
    imposition::single_copy_settings s;
    auto& g = s.geometry;
    g.sheet_w = 600;
    g.sheet_h = 500;
    g.print_w = 580;
    g.print_h = 480;
    g.cut_marks = true;
    g.bleed = 0;
    g.bleed_length = 10;
    g.bleed_offset = 4;
    g.duplex = false;
    // Full ink on all four plates is far from the default black: if it reached the fixture's
    // strokes, it would be listed as a leak and would also print on the C, M and Y plates, which
    // the fixture leaves empty.
    s.cut_mark_color = "1 1 1 1";
    s.sheet_outline = true;
    // One flag turns on both kinds of mark, so the case without them can be compared by pixels and
    // the case with them only by its content streams.
    s.sheet_centre = s.r_mark = centre;
    s.job_color = "0 1 0 0";
    s.job_desc = "[filename]";
    s.plate_desc = "plate";
    toolkit::reporter report;
    // Answers yes to whatever the writer asks, so the test never waits for a user.
    report.ask_yes_no = [](const QString&) { return true; };
    const auto r = imposition::write_single_copy(s, pdf, q(in), report);
    error = r.error;
    return r.ok ? r.output : QString();
}

QString centre_pin(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    imposition::centre_pin_settings s;
    s.hor = imposition::fold_layout::horizontal;
    // All three kinds of mark are on, and the next line gives each the four-ink colour, so that a
    // leak from any of them differs from the fixture's black.
    s.cut_marks = s.ecut_marks = s.sec_mark = true;
    s.cut_color = s.ecut_color = s.scut_color = "1 1 1 1";
    s.extra = 0;
    s.bleed = 0;
    s.thick = 0;
    s.desc = "[filename]";
    toolkit::reporter report;
    report.ask_yes_no = [](const QString&) { return true; };
    const auto r = imposition::write_centre_pin(s, pdf, q(in), report);
    error = r.error;
    return r.ok ? r.output : QString();
}

// `sections`: the collating marks, which stand on the spine over the pages' edges.
QString signature(const fs::path& in, engine::pdf_engine& pdf, QString& error, bool sections)
{
    // Starts from a ready template and changes only marks and colours, so the page layout stays
    // the template's own.
    imposition::signature_settings s = signature_test::with_template(signature_test::portrait_8);
    s.cut_marks = true;
    s.cut_mark_color = "1 1 1 1";
    // "None" leaves the collating marks out, so nothing of theirs stands over the pages and the
    // rendering can be compared.
    s.sec_color = sections ? "0 0 0 1" : "None";
    s.draw_sheet = s.r_mark = true;
    s.plate_desc = "plate";
    imposition::signature_result r;
    const bool ok = imposition::write_signature(s, pdf, {}, q(in), r);
    error = r.error;
    return ok ? r.output : QString();
}

QString labels(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    imposition::labels_settings s;
    // The input travels inside the settings here; impose_labels() takes no input path of its own.
    s.designs = {{q(in), 2, 0}};
    s.unit = "pt";
    s.sh_wd = 600;
    s.sh_ht = 500;
    s.xg = 10;
    s.yg = 10;
    s.bottom_margin = 20;
    s.bleed = 0;
    s.reg_mark = imposition::label_mark::cut_marks;
    s.rm_width = 10;
    s.rm_height = 10;
    s.rm_offset = 4;
    const auto r = imposition::impose_labels(s, pdf, {});
    error = r.error;
    return r.ok ? r.output : QString();
}

QString manual(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    imposition::manual_layout l;
    // Converts points to millimetres: 200 pt is about 70.56 mm and 150 pt about 52.92 mm.
    const double w = fidelity_test::page_w * 25.4 / 72, h = fidelity_test::page_h * 25.4 / 72;
    l.load_pages({{w, h}});
    // Written after load_pages(), so that loading cannot replace the row. The sizes are the same w
    // and h that were loaded, now as text.
    l.rows[0] = {"1", QString::number(w), QString::number(h), "1", "", "20", "30", "1"};
    toolkit::write_result r;
    const bool ok = imposition::write_manual(l.write_settings(), pdf, {}, q(in), r);
    error = r.error;
    return ok ? r.output : QString();
}

QString join(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    pagetools::join_settings s;
    // Needs an input of two pages or more; the tests pass one of eight.
    s.jpages = "1,2";
    s.hor_ver = pagetools::join_layout::horizontal;
    s.g_x = 20;
    s.g_y = 20;
    s.bleed = 0;
    s.bleed_len = 10;
    s.stroke_color_picker = 1;
    s.stroke_col = pagetools::join_colour_from_text("1 1 1 1");
    s.fill_color_picker = 1;
    // Cyan is an ink the fixture never uses, so a fill colour that reached the placed page would
    // show on a plate that should be empty.
    s.fill_col = pagetools::join_colour_from_text("1 0 0 0");
    const auto r = pagetools::write_joined(s, pdf, q(in), {});
    error = r.error;
    return r.ok ? r.output : QString();
}

QString combine_place(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    // The fixture placed on a page of the same fixture, in front.
    const fs::path under = make_default_state_pdf(in.parent_path() / "under.pdf");
    // Both files hold the marker, so the reading checks the page underneath as well as the one
    // placed on it. As the two print over each other, this case is left out of the pixel
    // comparison.
    pagetools::combine_settings s;
    s.place = true;
    s.plx = 0;
    s.ply = 0;
    s.pages = "All";
    // The page underneath comes first in the list and the one to place second.
    const auto r = pagetools::do_place(s, pdf, {q(under), q(in)}, {});
    error = r.error;
    return r.ok ? r.output : QString();
}

QString tile(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    pagetools::tile_settings s;
    // The sheet is 160 pt wide and the fixture 200 pt, so no single tile can show the whole page.
    // The case therefore relies on the content streams alone.
    s.sh_wd = 160;
    s.sh_ht = 160;
    s.prt_wd = 150;
    s.prt_ht = 120;
    s.overlap = 10;
    s.info_space = 20;
    const auto r = pagetools::write_tiled(s, pdf, q(in), {});
    error = r.error;
    return r.ok ? r.output : QString();
}

// `fill` is the border colour. The two colours used would leak differently: "0 0 0 0" would make
// the fixture's black text and box vanish, "1 0 0 0" would turn them cyan.
QString resize(const fs::path& in, engine::pdf_engine& pdf, QString& error, const char* fill)
{
    pagetools::resize_settings s;
    s.pdf_in = q(in);
    s.unit = "pt";
    // The margins are given both as text and as numbers, and the two must agree: 20 in each.
    s.topm_text = s.bottomm_text = s.leftm_text = s.rightm_text = "20";
    s.topm = s.bottomm = s.leftm = s.rightm = 20;
    s.cut_mark_length = 10;
    s.fill_color_picker = 3;
    s.fill_col = pagetools::border_colour_from_text(fill);
    s.desc = "[filename]";
    s.date = "today";
    const auto r = pagetools::write_resize(s, pdf, {});
    error = r.error;
    return r.ok ? r.output : QString();
}

QString add_text(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    pagetools::add_text_settings s;
    s.p_x = 10;
    s.p_y = 10;
    s.stroke_color_picker = 1;
    // Cyan stroke, magenta text and a width of 2 are all off the initial values, so any of them
    // still in force when the fixture paints is reported.
    s.stroke_col = {pagetools::paint_colour::kind::cmyk, {1, 0, 0, 0}};
    s.stroke_opacity = 100;
    s.stroke_width = 2;
    s.text_col = {pagetools::paint_colour::kind::cmyk, {0, 1, 0, 0}};
    const auto r = pagetools::write_text(s, pdf, q(in), {});
    error = r.error;
    return r.ok ? r.output : QString();
}

QString shapes(const fs::path& in, engine::pdf_engine& pdf, QString& error)
{
    pagetools::shapes_settings s;
    // The box is drawn dashed, with a four-ink stroke and a yellow fill, so dash, stroke colour
    // and fill colour each leave their initial value and would be listed as separate leaks.
    s.line_box = pagetools::shape_kind::box;
    s.p_x1 = 150;
    s.p_y1 = 120;
    s.p_x2 = 40;
    s.p_y2 = 20;
    s.stroke_col = {pagetools::paint_colour::kind::cmyk, {1, 1, 1, 1}};
    s.p_t = 3;
    s.dash = true;
    s.fill_color_picker = 1;
    s.fill_col = {pagetools::paint_colour::kind::cmyk, {0, 0, 1, 0}};
    s.fill_opacity = 100;
    const auto r = pagetools::write_shapes(s, pdf, q(in), {});
    error = r.error;
    return r.ok ? r.output : QString();
}

// The one list that both writer tests walk, built on first use. The lambdas fix the extra argument
// of the functions that have one, and a trailing false turns the pixel comparison off. A writer
// added here is taken up by both tests.
const std::vector<writer_case>& cases()
{
    static const std::vector<writer_case> all = {
        {"n-up", nup},
        {"gang", gang},
        {"single copy", [](auto& in, auto& pdf, auto& e) { return single_copy(in, pdf, e, false); }},
        {"single copy, centre and side marks", [](auto& in, auto& pdf, auto& e) { return single_copy(in, pdf, e, true); },
         false},
        {"centre pin", centre_pin},
        {"signature", [](auto& in, auto& pdf, auto& e) { return signature(in, pdf, e, false); }},
        {"signature, collating marks", [](auto& in, auto& pdf, auto& e) { return signature(in, pdf, e, true); },
         false},
        {"labels", labels},
        {"manual", manual},
        {"join", join},
        {"combine place", combine_place, false},
        {"tile", tile, false},
        {"resize, white", [](auto& in, auto& pdf, auto& e) { return resize(in, pdf, e, "0 0 0 0"); }},
        {"resize, cyan", [](auto& in, auto& pdf, auto& e) { return resize(in, pdf, e, "1 0 0 0"); }},
        {"add text", add_text, false},
        {"shapes", shapes, false},
    };
    return all;
}

// The readings themselves: a sheet whose own state reaches the placed page is caught by
// both, one that keeps it inside q ... Q passes both, turned or not.
TEST(PlacedState, TheReadingsCatchAStateThatReachesThePlacedPage)
{
    vexa_test::temp_dir dir;
    // A separate file of one page, which the sheets' renderings are compared with; the sheets
    // carry their own copy of the content as a form.
    const fs::path input = make_default_state_pdf(dir / "fixture.pdf");
    struct row {
        const char* name;
        const char* content;
        // Decides all three expectations below: leaks, unbracketed state and differing pixels must
        // appear together or not at all.
        bool leaks;
    };
    // The leaking rows set their state before the first q, so it is unbracketed and also in force
    // at the Do. The turned rows test the matrix: 0 1.2 -1.2 0 250 20 puts the page at x 70 to 250
    // and y 20 to 260, inside the 400 x 300 sheet.
    const row rows[] = {
        {"registration stroke, thin line, no-ink fill", "1 1 1 1 K 0.5 w 0 0 0 0 k q 1 0 0 1 20 20 cm /Fx Do Q", true},
        {"stroked text", "2 Tr q 1 0 0 1 20 20 cm /Fx Do Q", true},
        {"own drawing bracketed", "q 1 1 1 1 K 0.5 w 10 10 m 390 10 l S Q q 1 0 0 1 20 20 cm /Fx Do Q", false},
        {"turned half a turn", "q 1 1 1 1 K 4 w 10 290 m 390 290 l S Q q -1 0 0 -1 220 170 cm /Fx Do Q", false},
        {"scaled and turned a quarter", "q 0 1.2 -1.2 0 250 20 cm /Fx Do Q", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The same file is written anew for each row, so the readings of a row have to be done
        // before the next begins.
        const fs::path sheet = fidelity_test::make_sheet_pdf(dir / "sheet.pdf", r.content);
        const auto reading = fidelity_test::read_placed_state(sheet);
        ASSERT_TRUE(reading.error.empty()) << reading.error;
        // Exactly one placement shows that the form was found and that its content was not counted
        // twice.
        EXPECT_EQ(reading.placed, 1);
        EXPECT_EQ(reading.leaks.empty(), !r.leaks);
        EXPECT_EQ(reading.unbracketed.empty(), !r.leaks);
        // An empty text means the inks agree, so for a leaking row the comparison has to report a
        // difference.
        EXPECT_EQ(fidelity_test::compare_placed_pixels(sheet, input).empty(), !r.leaks);
    }
}

// Checks content streams only, so it also covers the cases whose pixels cannot be compared.
TEST(PlacedState, EveryWriterPlacesThePageInTheInitialStateAndBracketsItsOwnDrawing)
{
    for (const writer_case& c : cases()) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case keeps the files of one writer away from those of the
        // next.
        vexa_test::temp_dir dir;
        const fs::path input = make_default_state_pdf(dir / "fixture.pdf", 8);
        engine::pdf_engine pdf;
        QString error;
        const QString out = c.write(input, pdf, error);
        ASSERT_FALSE(out.isEmpty()) << error.toStdString();
        const fidelity_test::state_reading r = fidelity_test::read_placed_state(out.toStdString());
        ASSERT_TRUE(r.error.empty()) << r.error;
        // Without this a file in which the fixture was not found at all would pass, since it has
        // no leaks either.
        EXPECT_GT(r.placed, 0);
        // ADD_FAILURE does not stop the test, so one run lists every leak and every unbracketed
        // operator of all writers.
        for (const auto& leak : r.leaks)
            ADD_FAILURE() << "the placed page finds a changed state: " << leak;
        for (const auto& own : r.unbracketed)
            ADD_FAILURE() << "own state outside q ... Q: " << own;
    }
}

// Complements the reading of the streams: it sees what really prints, such as a mark or fill of
// the writer lying over the placed page.
TEST(PlacedState, EveryWriterPrintsThePlacedPageAsTheInputPrints)
{
    for (const writer_case& c : cases()) {
        // Skips outputs that show only part of the page or have something drawn over it, as these
        // differ from the input even when the state is right.
        if (!c.pixels)
            continue;
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = make_default_state_pdf(dir / "fixture.pdf", 8);
        engine::pdf_engine pdf;
        QString error;
        const QString out = c.write(input, pdf, error);
        ASSERT_FALSE(out.isEmpty()) << error.toStdString();
        // Compared with "" instead of tested for emptiness, so that a failure prints which plate
        // or block differs and by how much.
        EXPECT_EQ(fidelity_test::compare_placed_pixels(out.toStdString(), input), "");
    }
}

} // namespace
