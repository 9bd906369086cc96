// The Rotate or Flip Pages tool: its two writers and its window.
#include <QFile>
#include <QPointer>
#include <QTimer>

#include "page_tool_fixtures.h"
#include "common/screenshots.h"
#include "core/program_state.h"
#include "start/tool_grid.h"
#include "pagetools/rotate/rotate_window.h"

namespace {

using namespace pagetools_test;

class RotateWriter : public page_tool_test {};

// Covers the sum on its own first, then the same sum as it arrives in the written file, on pages
// stored at 0, 180 and 270.
TEST_F(RotateWriter, AddsTheAngleToThePagesOwnTurn)
{
    // The first argument is the turn to add, the second the page's stored turn. One whole turn
    // comes off when the sum is more than 360, so a sum of exactly 360 is kept.
    EXPECT_EQ(pagetools::rotated_angle(90, 270), 360) << "360 stays 360";
    // 180 + 270 = 450, which is more than 360, so 90 is left.
    EXPECT_EQ(pagetools::rotated_angle(270, 180), 90);
    EXPECT_EQ(pagetools::rotated_angle(90, -90), 0);
    EXPECT_EQ(pagetools::rotated_angle(180, 0), 180);
    // 1000170 + 90 = 1000260, and a single 360 comes off to leave 999900. The result is not
    // reduced to the range 0 to 360.
    EXPECT_EQ(pagetools::rotated_angle(90, 1000170), 999900) << "a turn stored far past 360 is added to as well";
    // The plain sum, 2147483870, does not fit in a 32-bit int, although the result does. The
    // addition must not overflow before the 360 is taken off.
    EXPECT_EQ(pagetools::rotated_angle(270, 2147483600), 2147483510);

    // Turned by 270, the three pages give 0 + 270 = 270, 180 + 270 = 450 less 360 = 90, and 270 +
    // 270 = 540 less 360 = 180.
    const QString input = make_pdf(path("turns.pdf"), {{.rotate = 0}, {.rotate = 180}, {.rotate = 270}});
    const auto r = pagetools::write_rotated({.rot = pagetools::turn::by_270}, core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("turns_rotated.pdf"));
    const auto pages = read_pages(r.output);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].rotate, 270);
    EXPECT_EQ(pages[1].rotate, 90);
    EXPECT_EQ(pages[2].rotate % 360, 180);
    // The turn goes into the page's rotation value and the media box is not swapped, so the width
    // stays 200 though the page now shows on its side.
    EXPECT_NEAR(pages[0].media_width, 200, 0.01) << "the page itself keeps its size";
    EXPECT_TRUE(qpdf_clean(r.output));
}

TEST_F(RotateWriter, TheTurnedPageShowsItsMarkWhereATurnPutsIt)
{
    // The fixture's page is 200 by 300 with a red mark in its lower-left corner. colour_at takes
    // fractions of the image counted from its top-left corner.
    const QString input = make_pdf(path("mark.pdf"), 1);
    const auto r = pagetools::write_rotated({.rot = pagetools::turn::by_90}, core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok);
    const QImage shown = render(r.output, 1);
    EXPECT_GT(shown.width(), shown.height()) << "an upright page shows wide after a quarter turn";
    // A quarter turn clockwise takes the lower-left corner to the upper left.
    EXPECT_TRUE(is_red(colour_at(shown, 0.05, 0.05)));
    // The lower left is where an unturned page shows the mark, and the upper right is where a half
    // turn would put it, so both must be white.
    EXPECT_TRUE(is_white(colour_at(shown, 0.05, 0.95)));
    EXPECT_TRUE(is_white(colour_at(shown, 0.95, 0.05)));
}

TEST_F(RotateWriter, TurnsOnlyTheChosenPages)
{
    // With 21 pages, one- and two-digit numbers both occur. Page 1 must stay as it is even though
    // the list holds "12", so numbers have to be compared whole and not as text.
    const QString input = make_pdf(path("pages.pdf"), 21);
    using pagetools::page_set;
    // No angle is given, so the default of 90 applies. 40 is past the last page and is passed over
    // without spoiling 2 and 12.
    const auto r = pagetools::write_rotated({.sides = page_set::select, .ex_pages = "2,12,40"},
                                            core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok);
    const auto pages = read_pages(r.output);
    ASSERT_EQ(pages.size(), 21u);
    for (int p = 1; p <= 21; ++p)
        EXPECT_EQ(pages[size_t(p - 1)].rotate, p == 2 || p == 12 ? 90 : 0) << "page " << p;

    // The same input is written again with a list that names page 2. The pages of the first output
    // were read before this call, so the second run cannot disturb them.
    const auto all = pagetools::write_rotated({.sides = page_set::all, .ex_pages = "2"}, core::shared_pdf_engine(),
                                              input);
    for (const page_info& p : read_pages(all.output))
        EXPECT_EQ(p.rotate, 90) << "All Pages turns every page whatever the list";
}

// A list that chooses none of the pages writes each page as it was, and says so.
TEST_F(RotateWriter, AListOfNoPageWritesThePagesAsTheyAreAndSaysSo)
{
    using pagetools::page_set;
    // The pages start at 180 so that "as it was" differs from both a reset to 0 and a turn by the
    // default 90, which would give 270.
    const QString twelve = make_pdf(path("twelve.pdf"), 12, {.rotate = 180});
    const QString one = make_pdf(path("one.pdf"), 1, {.rotate = 180});
    // The warning quotes the list as given, names the file without its folder and counts its
    // pages. The second case covers the singular, "1 page".
    const struct {
        const char* name;
        QString input;
        pagetools::rotate_settings settings;
        QString warning;
    } cases[] = {
        {"a number past the end",
         twelve,
         {.sides = page_set::select, .ex_pages = "99"},
         "The page list \"99\" selects no page of twelve.pdf, which has 12 pages: no page is rotated."},
        {"even pages of one page",
         one,
         {.sides = page_set::even, .ex_pages = "Even"},
         "The page list \"Even\" selects no page of one.pdf, which has 1 page: no page is rotated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = pagetools::write_rotated(c.settings, core::shared_pdf_engine(), c.input);
        // A list that matches nothing is a warning and not an error: the result is still ok and
        // the output is still written.
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Comparing the whole list also proves that the warning is given once, not once for each
        // page.
        EXPECT_EQ(r.warnings, QStringList{c.warning});
        const auto in = read_pages(c.input), out = read_pages(r.output);
        ASSERT_EQ(out.size(), in.size());
        for (const page_info& p : out)
            EXPECT_EQ(p.rotate, 180);
        EXPECT_TRUE(qpdf_clean(r.output));
    }
    // Flipped: every page is copied unmirrored.
    const auto flipped = pagetools::write_pdf_flip({.sides = page_set::select, .ex_pages = "99"},
                                                   core::shared_pdf_engine(), twelve);
    ASSERT_TRUE(flipped.ok) << flipped.error.toStdString();
    EXPECT_EQ(flipped.warnings, QStringList{"The page list \"99\" selects no page of twelve.pdf, which has 12 pages: "
                                            "no page is flipped."});
    // Asserted before the loop, which renders page 12.
    ASSERT_EQ(read_pages(flipped.output).size(), 12u);
    // The first and the last page stand for the twelve.
    for (int p : {1, 12}) {
        const QImage in = render(twelve, p), out = render(flipped.output, p);
        ASSERT_EQ(in.size(), out.size());
        // At 180 the mark shows at the upper right, so both points sampled here are white in the
        // input. A left-right mirror would bring the mark to the upper left and a top-bottom
        // mirror to the lower right, so either one would turn a sample red.
        for (double f : {0.05, 0.95})
            EXPECT_EQ(is_red(colour_at(in, f, f)), is_red(colour_at(out, f, f))) << "page " << p;
    }
}

TEST_F(RotateWriter, LandscapeAndPortraitTurnByTheShownShape)
{
    // In order: an upright page, a wide one, an upright one that shows wide because of its turn, a
    // square, and a wide one whose crop box is half a point across.
    const QString input = make_pdf(path("shapes.pdf"),
                                   {{.width = 595, .height = 842},
                                    {.width = 842, .height = 595},
                                    {.width = 595, .height = 842, .rotate = 90},
                                    {.width = 500, .height = 500},
                                    {.width = 400, .height = 300, .crop = engine::rect{0, 0, 0.5, 300}}});
    using pagetools::page_set;
    using pagetools::turn;
    // Landscape names the shape wanted, so it turns the pages that show upright. That is page 1
    // alone: page 3 already shows wide and keeps its 90, and the square is neither shape.
    const auto land = pagetools::write_rotated({.rot = turn::by_270, .sides = page_set::landscape},
                                               core::shared_pdf_engine(), input);
    ASSERT_TRUE(land.ok);
    std::vector<int> turns;
    for (const page_info& p : read_pages(land.output))
        turns.push_back(p.rotate);
    EXPECT_EQ(turns, (std::vector<int>{270, 0, 90, 0, 0})) << "the narrow crop box is judged by the media box";

    // Portrait turns the pages that show wide: 2, 3 and 5. Page 3 goes from 90 to 360, which is
    // read back as 0.
    const auto portrait = pagetools::write_rotated({.rot = turn::by_270, .sides = page_set::portrait},
                                                   core::shared_pdf_engine(), input);
    turns.clear();
    for (const page_info& p : read_pages(portrait.output))
        turns.push_back(p.rotate);
    EXPECT_EQ(turns, (std::vector<int>{0, 270, 0, 0, 270}));
}

// Pages stored as other programs store them: turns below 0 or past 360, and crop boxes
// at the edge of what counts as a crop box.
TEST_F(RotateWriter, TurnsPagesByTheirTurnAsStoredAndTheirShownShape)
{
    using pagetools::page_set;
    using pagetools::turn;
    // Each page is given as raw PDF text, because these boxes and turns have to reach the file
    // exactly as typed.
    struct stored_case {
        const char* page; // the page's boxes and turn
        turn by;
        page_set sides;
        int written; // the output page's /Rotate
    };
    // A chosen page gets its sum: 450 + 90 = 540 is stored as 180, and 1000170 + 90 = 1000260 also
    // comes to 180 once whole turns are removed. A page that is not chosen keeps its stored
    // number, so -90 and 450 come back unchanged.
    const std::vector<stored_case> cases = {
        // A whole turn, 360: the engine stores a page's turn as 0, 90, 180 or 270.
        {"/MediaBox [0 0 200 300] /Rotate 270", turn::by_90, page_set::all, 0},
        {"/MediaBox [0 0 200 300] /Rotate 180", turn::by_270, page_set::all, 90},
        {"/MediaBox [0 0 200 300] /Rotate -90", turn::by_90, page_set::all, 0},
        // A crop box exactly 1 point wide is the page's shown size: upright, so turned.
        {"/MediaBox [0 0 400 300] /CropBox [0 0 1 300]", turn::by_90, page_set::landscape, 90},
        {"/MediaBox [0 0 400 300] /CropBox [0 0 1 300]", turn::by_90, page_set::portrait, 0},
        // Stored below 0: shown turned a quarter, so wide.
        {"/MediaBox [0 0 300 400] /Rotate -90", turn::by_270, page_set::landscape, -90},
        {"/MediaBox [0 0 300 400] /Rotate -270", turn::by_270, page_set::portrait, 0},
        // Stored past 360: shown as its quarter turn, so wide, as a viewer shows it.
        {"/MediaBox [0 0 300 400] /Rotate 450", turn::by_270, page_set::landscape, 450},
        {"/MediaBox [0 0 300 400] /Rotate 450", turn::by_90, page_set::portrait, 180},
        {"/MediaBox [0 0 200 300] /Rotate 1000170", turn::by_90, page_set::all, 180},
    };
    for (const stored_case& c : cases) {
        SCOPED_TRACE(c.page);
        // The references fix the order of this list: the page tree must be object 2 and the page
        // object 3.
        const std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                  std::string("<< /Type /Page /Parent 2 0 R ") + c.page + " >>"};
        // Each case writes over the same file; opening it with WriteOnly empties it first.
        const QString input = path("stored.pdf");
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(vexa_test::classic_pdf(objects)));
        // Closing puts the buffered bytes on disk before the writer opens the file.
        f.close();
        const auto r = pagetools::write_rotated({.rot = c.by, .sides = c.sides}, core::shared_pdf_engine(), input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const auto pages = read_pages(r.output);
        ASSERT_EQ(pages.size(), 1u);
        // Compared without taking the remainder by 360, since the exact number stored is the point
        // here.
        EXPECT_EQ(pages[0].rotate, c.written);
    }
}

// A flip builds new pages instead of setting a value on the old ones, so size, turn and picture
// are all checked.
TEST_F(RotateWriter, FlipsMirrorTheChosenPagesOnPagesOfTheirShownSize)
{
    struct flip_case {
        const char* name;
        page_spec page;
        bool horizontal;
        double width, height; // of the output page
        double red_x, red_y;  // where the mark shows, from the top-left corner
    };
    // An unflipped page shows its mark at 0.1, 0.9. Left to right moves it to 0.9, 0.9, and top to
    // bottom to 0.1, 0.1. On the page turned by 90 the mark starts at 0.1, 0.1, so the same flips
    // give 0.9, 0.1 and 0.1, 0.9. In the crop case the output page measures 300 - 100 = 200 by 400
    // - 100 = 300.
    const std::vector<flip_case> cases = {
        {"horizontal", {}, true, 200, 300, 0.9, 0.9},
        {"vertical", {}, false, 200, 300, 0.1, 0.1},
        // Turned a quarter, the page shows 300 wide with its mark at the upper left.
        {"horizontal of a turned page", {.rotate = 90}, true, 300, 200, 0.9, 0.1},
        {"vertical of a turned page", {.rotate = 90}, false, 300, 200, 0.1, 0.9},
        {"crop box", {.width = 400, .height = 500, .crop = engine::rect{100, 100, 300, 400}}, true, 200, 300, 0.9, 0.9},
    };
    for (const flip_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two equal pages with just the first one chosen, so the second shows what the writer does
        // to a page it must not mirror.
        const QString input = make_pdf(path("flip.pdf"), {c.page, c.page});
        using pagetools::flip_axis;
        const auto r = pagetools::write_pdf_flip({.hor_ver = c.horizontal ? flip_axis::horizontal : flip_axis::vertical,
                                                 .sides = pagetools::page_set::select,
                                                 .ex_pages = "1"},
                                                core::shared_pdf_engine(), input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.output, path("flip_flipped.pdf"));
        const auto pages = read_pages(r.output);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_NEAR(pages[0].media_width, c.width, 0.01);
        EXPECT_NEAR(pages[0].media_height, c.height, 0.01);
        // The turn is drawn into the new page: 200 by 300 at 90 becomes 300 by 200 at 0. Keeping
        // the 90 as well would turn the page twice.
        EXPECT_EQ(pages[0].rotate, 0);
        const QImage flipped = render(r.output, 1);
        EXPECT_TRUE(is_red(colour_at(flipped, c.red_x, c.red_y)));
        // Of this point and the next, one is where the mark sits unflipped and the other is where
        // it would land if flipped both ways.
        EXPECT_TRUE(is_white(colour_at(flipped, 1 - c.red_x, c.red_y)));
        EXPECT_TRUE(is_white(colour_at(flipped, c.red_x, 1 - c.red_y)));
        // Page 2 is not chosen: rebuilt as it is shown, unmirrored.
        const QImage kept = render(r.output, 2);
        const QImage original = render(input, 2);
        // Compared with the input's own picture and not with fixed colours, because the mark's
        // corner differs from case to case.
        EXPECT_EQ(colour_at(kept, 0.1, 0.1), colour_at(original, 0.1, 0.1));
        EXPECT_EQ(colour_at(kept, 0.1, 0.9), colour_at(original, 0.1, 0.9));
        EXPECT_EQ(colour_at(kept, 0.9, 0.9), colour_at(original, 0.9, 0.9));
        EXPECT_TRUE(qpdf_clean(r.output));
    }
}

TEST_F(RotateWriter, ABrokenInputIsReportedWithNoOutput)
{
    const QString input = make_broken(path("bad.pdf"));
    // Both writers run with their default settings before the loop body starts, so the checks
    // below see the outcome of each.
    for (const auto& r : {pagetools::write_rotated({}, core::shared_pdf_engine(), input),
                          pagetools::write_pdf_flip({}, core::shared_pdf_engine(), input)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith("Unable to open bad.pdf")) << r.error.toStdString();
    }
    // A failed run must not leave an empty or half-written file under the output name.
    EXPECT_FALSE(QFile::exists(path("bad_rotated.pdf")));
    EXPECT_FALSE(QFile::exists(path("bad_flipped.pdf")));
}

// ---- the window ----------------------------------------------------------------------

class RotateWindow : public page_tool_test {};

TEST_F(RotateWindow, OpensReadyToRotateEveryPage)
{
    auto* w = open<pagetools::rotate>();
    // The problems found are joined into one string, so a failure prints them and an empty string
    // means there were none.
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Rotate or Flip Pages");
    // The page buttons count from 0: Odd, Even, All, a typed list, Landscape, Portrait.
    EXPECT_TRUE(w->sides(2)->value());
    EXPECT_TRUE(w->rotate_flip(0)->value());
    EXPECT_TRUE(w->hor_ver(0)->value());
    EXPECT_EQ(w->rot()->text(), "90");
    EXPECT_EQ((QStringList{w->rot()->row(0), w->rot()->row(1), w->rot()->row(2)}), (QStringList{"90", "180", "270"}));
    // Placard2 and the angle list take turns: the list shows while Rotate is chosen, Placard2
    // while Flip is.
    EXPECT_FALSE(w->Placard2()->isVisible());
    EXPECT_TRUE(w->rot()->isVisible());
    EXPECT_EQ(w->action_button()->text(), "Rotate Pages");
    EXPECT_EQ(w->ex_pages()->text(), "All");
    // The field can be edited just for a typed list; with the other choices the button supplies
    // its text.
    EXPECT_FALSE(w->ex_pages()->isEnabled());
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->script_button()->isVisible());
    vexa_test::save_screenshot(w->frame(), "rotate_window");
    EXPECT_EQ(help_title(w, "help_rotate"), "ROTATE - Help");
}

// Every control of the form is reached through a member of its own name.
TEST_F(RotateWindow, EveryControlHasAMemberOfItsName)
{
    auto* w = open<pagetools::rotate>();
    // Each pair holds a control's name on the form and what the member of that name returns.
    pagetools_test::expect_members_named({{"help_button", w->help_button()},
                                          {"copyright_label", w->copyright_label()},
                                          {"TabPanel1", w->TabPanel1()},
                                          {"action_button", w->action_button()},
                                          {"progress", w->progress()},
                                          {"pdf_file", w->pdf_file()},
                                          {"Label1", w->Label1()},
                                          {"Label11", w->Label11()},
                                          {"Label12", w->Label12()},
                                          {"rot", w->rot()},
                                          {"Label13", w->Label13()},
                                          {"ex_pages", w->ex_pages()},
                                          {"Placard1", w->Placard1()},
                                          {"Placard2", w->Placard2()},
                                          {"script_button", w->script_button()}});
    EXPECT_EQ(w->Label1()->text(), "PDF Filename");
    EXPECT_EQ(w->Label13()->text(), "e.g. 1,5-7,10");
    EXPECT_EQ(w->Label11()->text(), "Drop pdf files into the above button or Click the button to select pdf files");
    EXPECT_EQ(w->TabPanel1()->page_count(), 1);
    EXPECT_NE(w->Timer1(), nullptr);
}

TEST_F(RotateWindow, PageChoicesFillThePageField)
{
    auto* w = open<pagetools::rotate>();
    w->sides(3)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "1");
    EXPECT_TRUE(w->ex_pages()->isEnabled());
    EXPECT_EQ(w->ex_pages()->selectedText(), "1") << "typing replaces the 1";
    // This typed list is given up when Odd is chosen: coming back to the list button starts again
    // from "1", not from "2,5".
    w->ex_pages()->set_text("2,5");
    w->sides(0)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "Odd");
    EXPECT_FALSE(w->ex_pages()->isEnabled());
    w->sides(3)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "1");
    // Landscape sets two other controls as well: the angle becomes 270 and the page field goes
    // back to "All".
    w->sides(4)->set_value(true);
    EXPECT_EQ(w->rot()->text(), "270");
    EXPECT_EQ(w->ex_pages()->text(), "All");
    EXPECT_FALSE(w->sides(2)->value());
    EXPECT_TRUE(w->rotate_flip(0)->value()) << "the page choice leaves rotate or flip alone";
}

TEST_F(RotateWindow, FlipShowsTheAxisAndRenamesTheButton)
{
    auto* w = open<pagetools::rotate>();
    w->rotate_flip(1)->set_value(true);
    // Vertical is chosen first because Horizontal is already on when the window opens. Without
    // this, the check below would pass even if Flip reset nothing.
    w->hor_ver(1)->set_value(true);
    // Going back to Rotate makes the next line a fresh choice of Flip and not a repeat of the
    // current one.
    w->rotate_flip(0)->set_value(true);
    w->rotate_flip(1)->set_value(true);
    EXPECT_TRUE(w->hor_ver(0)->value()) << "choosing Flip selects Horizontal";
    EXPECT_TRUE(w->Placard2()->isVisible());
    EXPECT_FALSE(w->rot()->isVisible());
    // The shape choices belong to rotating, so Landscape is hidden while Flip is chosen.
    EXPECT_FALSE(w->sides(4)->isVisible());
    EXPECT_EQ(w->action_button()->text(), "Flip Pages");
    vexa_test::save_screenshot(w->frame(), "rotate_window_flip");
}

TEST_F(RotateWindow, ADropRunsTheChosenWriterAndSaysWhatWasMade)
{
    const QString x = make_pdf(path("x.pdf"), 1);
    const QString y = make_pdf(path("y.pdf"), 2);
    auto* w = open<pagetools::rotate>();
    w->action_button_DropObject({x});
    // A run that wrote one file names it; with more than one, the message gives their number
    // instead.
    EXPECT_EQ(answers.messages(), QStringList{"Rotated x_rotated.pdf file created."});
    EXPECT_EQ(read_pages(path("x_rotated.pdf"))[0].rotate, 90);

    // The same window is used for a second run, so nothing from the first may carry over into it.
    w->rotate_flip(1)->set_value(true);
    w->action_button_DropObject({x, y});
    EXPECT_EQ(answers.messages().last(), "2 Flipped files created.");
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_TRUE(is_red(colour_at(render(path("y_flipped.pdf"), 2), 0.9, 0.9)));
    EXPECT_EQ(w->action_button()->text(), "Flip Pages");
    // After a run the window is ready for the next: the button has its caption back, the progress
    // bar is hidden and the file name is empty.
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_EQ(w->pdf_file()->text(), "");
    // With no script being recorded or replayed, the shared list keeps the dropped files and not
    // the outputs.
    EXPECT_EQ(core::input_files, (QStringList{x, y}));
}

TEST_F(RotateWindow, ABrokenFileIsReportedAndNotCounted)
{
    const QString bad = make_broken(path("bad.pdf"));
    const QString good = make_pdf(path("good.pdf"), 1);
    // The summary follows a run whose last file was written, counting the files written;
    // a run whose last file failed ends on that failure alone.
    const struct {
        QStringList files;
        QStringList after_failure;
    } cases[] = {
        {{bad, good}, {"Rotated good_rotated.pdf file created."}},
        {{good, bad}, {}},
    };
    for (const auto& c : cases) {
        auto* w = open<pagetools::rotate>();
        // The messages pile up over both cases, so each case looks just at those added after this
        // point.
        const qsizetype before = answers.messages().size();
        w->action_button_DropObject(c.files);
        const QStringList told = answers.messages().mid(before);
        ASSERT_EQ(told.size(), 1 + c.after_failure.size()) << told.join(" | ").toStdString();
        EXPECT_TRUE(told[0].startsWith("Unable to open bad.pdf"));
        EXPECT_EQ(told.mid(1), c.after_failure);
        w->close();
        flush();
    }
}

// The window's writers take the input being processed and write their output beside it.
TEST_F(RotateWindow, WritePdfAndWritePdfFlipWriteTheInputBeingProcessed)
{
    const QString a = make_pdf(path("a.pdf"), 2);
    auto* w = open<pagetools::rotate>();
    // Without a third argument written_for uses the window's rotating writer; the flipping one is
    // passed by pointer further down.
    const toolkit::write_result turned = written_for(w, a);
    ASSERT_TRUE(turned.ok) << turned.error.toStdString();
    EXPECT_EQ(turned.output, path("a_rotated.pdf"));
    EXPECT_EQ(read_pages(turned.output)[1].rotate, 90);
    const toolkit::write_result flipped = written_for(w, a, &pagetools::rotate::write_pdf_flip);
    ASSERT_TRUE(flipped.ok) << flipped.error.toStdString();
    // The name comes from the input being processed, a.pdf, and not from the output written just
    // before.
    EXPECT_EQ(flipped.output, path("a_flipped.pdf"));
    EXPECT_EQ(read_pages(flipped.output).size(), 2u);
}

// "Landscape" and "Portrait" hold while no other page button has been chosen since, also
// once a script line has left every button clear.
TEST_F(RotateWindow, TheLastShapeChosenStillFiltersWithNoButtonSelected)
{
    const QString input = make_pdf(path("shapes.pdf"), {{.width = 200, .height = 300}, {.width = 300, .height = 200}});
    struct shape_case {
        int side;
        std::vector<int> turns;
    };
    // The first page is upright and the second wide. Button 4, Landscape, turns the first; button
    // 5, Portrait, the second; both by the 270 they set themselves. Button 2, All, has no shape to
    // remember and turns both.
    for (const shape_case& c : {shape_case{4, {270, 0}}, shape_case{5, {0, 270}}, shape_case{2, {90, 90}}}) {
        SCOPED_TRACE(c.side);
        auto* w = open<pagetools::rotate>();
        w->sides(c.side)->set_value(true);
        // Row 0 of the angle list is 90, which gives the 90, 90 expected of All.
        if (c.side == 2)
            w->rot()->set_list_index(0);
        // Clearing the selected button leaves the whole group off, so the writer has to go by the
        // last choice made.
        w->sides(c.side)->set_value(false);
        ASSERT_FALSE(w->sides(c.side)->value());
        const toolkit::write_result r = written_for(w, input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        std::vector<int> turns;
        for (const page_info& p : read_pages(r.output))
            turns.push_back(p.rotate);
        EXPECT_EQ(turns, c.turns);
        w->close();
        flush();
    }
}

TEST_F(RotateWindow, ReplaysItsStepAndHandsTheOutputsOn)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    const QString b = make_pdf(path("b.pdf"), 1);
    // A step is a row of items split by "|", each a control's name, "~" and its value. Button
    // groups give a 0 or 1 for each button, and rot gives the row of the angle list.
    replay("rotate_flip~0,1|hor_ver~0,1|rot~0|sides~0,0,1,0,0,0|ex_pages~All");
    core::input_files = {a, b};
    ui::timer::time_scale = 0.1;
    // The window closes itself when the replay ends and may be deleted by then. QPointer turns
    // null in that case, where a plain pointer would be left dangling.
    QPointer<pagetools::rotate> w = open<pagetools::rotate>();
    // The choices are read before the wait below, while the window is still open.
    EXPECT_TRUE(w->rotate_flip(1)->value());
    EXPECT_TRUE(w->hor_ver(1)->value()) << "the recorded axis wins over Flip's Horizontal";
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_TRUE(answers.messages().isEmpty());
    // After a replay the shared list holds the outputs, which become the inputs of the script's
    // next step.
    EXPECT_EQ(core::input_files, (QStringList{path("a_flipped.pdf"), path("b_flipped.pdf")}));
    EXPECT_TRUE(is_red(colour_at(render(path("b_flipped.pdf"), 1), 0.1, 0.1))) << "flipped top to bottom";
}

TEST_F(RotateWindow, AReplayWithNeitherRotateNorFlipSelectedFlips)
{
    // Only "Rotate" rotates; with no axis selected either, the pages are mirrored top to
    // bottom.
    const QString a = make_pdf(path("a.pdf"), 1);
    replay("rotate_flip~0,0|hor_ver~0,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All");
    core::input_files = {a};
    ui::timer::time_scale = 0.1;
    QPointer<pagetools::rotate> w = open<pagetools::rotate>();
    EXPECT_FALSE(w->rotate_flip(0)->value());
    EXPECT_FALSE(w->rotate_flip(1)->value());
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("a_flipped.pdf")});
    EXPECT_TRUE(is_red(colour_at(render(path("a_flipped.pdf"), 1), 0.1, 0.1))) << "flipped top to bottom";
}

TEST_F(RotateWindow, RecordsItsChoicesAndReadsThemBack)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    // With the stream open and script_mode set to "n", the drop below is recorded as a script
    // step.
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<pagetools::rotate>();
    w->action_button_DropObject({a});
    // While recording, the list moves on to the output, as it does in a replay, but the closing
    // message still appears.
    EXPECT_EQ(core::input_files, QStringList{path("a_rotated.pdf")});
    EXPECT_EQ(answers.messages(), QStringList{"Rotated a_rotated.pdf file created."});
    // Closed before the file is read back, so that the whole text has been written.
    ASSERT_TRUE(core::script_file_out->close());
    // The first line is the tool's script word and the second its choices. The axis is recorded
    // even when Rotate is chosen, and both lines end in CR LF.
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()),
              "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All\r\n");
    w->close();
    flush();

    struct replay_case {
        QString line;
        int side;
        QString rot, pages;
        bool enabled;
    };
    // Names and values pair up by position, so {pages} in a step stands for 7-9.
    core::script_var_names = {"pages"};
    core::script_var_values = {"7-9"};
    // A recorded angle wins over the 270 that Landscape and Portrait set when clicked: rot~0 with
    // button 4 gives 90 whether it stands before or after sides. A row past the end of the list,
    // rot~9, leaves the angle at 90.
    const std::vector<replay_case> cases = {
        {"rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,0,0,1,0|ex_pages~All", 4, "90", "All", false},
        {"rotate_flip~1,0|hor_ver~1,0|rot~1|sides~0,0,0,0,0,1|ex_pages~All", 5, "180", "All", false},
        {"rotate_flip~1,0|hor_ver~1,0|rot~1|sides~0,0,0,1,0,0|ex_pages~2,4-6", 3, "180", "2,4-6", true},
        {"rotate_flip~1,0|hor_ver~1,0|rot~2|sides~1,0,0,0,0,0|ex_pages~Odd", 0, "270", "Odd", false},
        {"sides~0,0,0,1,0,0|ex_pages~{pages}|rot~9", 3, "90", "7-9", true},
        // Items out of the recorded order apply as they stand: the page choice's text
        // replaces the page list before it, "Flip" chooses "Horizontal" after the axis.
        {"ex_pages~3|sides~0,1,0,0,0,0", 1, "90", "Even", false},
        {"sides~0,0,0,0,1,0|rot~0", 4, "90", "All", false},
    };
    for (const replay_case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        replay(c.line);
        // The list still holds a_rotated.pdf from the recording above; it is emptied so that no
        // replay has a file to work on.
        core::input_files.clear();
        auto* r = open<pagetools::rotate>();
        EXPECT_TRUE(r->sides(c.side)->value());
        // The window's own record of the page choice must follow the replay as well as the button
        // does.
        EXPECT_EQ(r->sindex, c.side);
        EXPECT_EQ(r->rot()->text(), c.rot);
        EXPECT_EQ(r->ex_pages()->text(), c.pages);
        EXPECT_EQ(r->ex_pages()->isEnabled(), c.enabled);
        r->close();
        flush();
    }
    // This is the reverse of the recorded order. Steps are recorded with rotate_flip before
    // hor_ver because choosing Flip resets the axis; in that order a recorded Vertical survives.
    replay("hor_ver~0,1|rotate_flip~0,1");
    auto* r = open<pagetools::rotate>();
    EXPECT_TRUE(r->hor_ver(0)->value()) << "choosing Flip chooses Horizontal, after the axis item";
    EXPECT_FALSE(r->hor_ver(1)->value());
}

TEST_F(RotateWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    // The word given here is the same one that a recording writes as the first line of its step.
    expect_start_button_and_script_word_open<pagetools::rotate>(pagetools::register_rotate_tool, "rotate");
}

} // namespace
