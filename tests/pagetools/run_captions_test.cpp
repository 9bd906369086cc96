// What the page tools' windows show around a run: the action button's captions file by
// file, where the run's messages come among them, the progress bar and the current-file
// field when the run ends, by hand, while a script records and while one replays.
#include <functional>

#include "common/run_in_mode.h"
#include "core/program_state.h"
#include "page_tool_fixtures.h"
#include "pagetools/duplicate/duplicate_window.h"
#include "pagetools/join/join_window.h"
#include "pagetools/opa_marks/opa_marks_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/page/page_window.h"
#include "pagetools/pdf_jpeg/pdf_jpeg_window.h"
#include "pagetools/resize/resize_window.h"
#include "pagetools/rotate/rotate_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/shapes/shapes_window.h"
#include "pagetools/split/split_window.h"
#include "pagetools/ss_perfect/ss_perfect_window.h"
#include "pagetools/tile/tile_window.h"

namespace {

using namespace pagetools_test;

class RunCaptions : public built_in_sizes_test {};

using vexa_test::run_case;

TEST_F(RunCaptions, TheButtonTheBarAndTheFileFieldAfterEachFileAndAtTheEnd)
{
    make_pdf(path("a.pdf"), 4, {.width = 1190.55, .height = 1683.78});
    make_pdf(path("b.pdf"), 4, {.width = 1190.55, .height = 1683.78});
    make_broken(path("x.pdf"));
    const QStringList ab{"a.pdf", "b.pdf"};
    // The windows, each set up for a run that writes its files.
    const auto scale_window = [this] {
        auto* w = open<pagetools::scale>();
        w->s_width()->set_text("100");
        w->s_height()->set_text("150");
        return static_cast<toolkit::tool_window*>(w);
    };
    const auto tile_window = [this] { return static_cast<toolkit::tool_window*>(open<pagetools::tile>()); };
    const auto duplicate_window = [this] {
        return static_cast<toolkit::tool_window*>(open<pagetools::duplicate>());
    };
    const auto even_pages_window = [this] {
        auto* w = open<pagetools::page>();
        w->even_odd(1)->set_value(true);
        return static_cast<toolkit::tool_window*>(w);
    };
    const auto page_nine_window = [this] {
        auto* w = open<pagetools::page>();
        w->ex_pages()->set_text("9"); // the inputs have four pages
        return static_cast<toolkit::tool_window*>(w);
    };
    const auto join_window = [this] {
        auto* w = open<pagetools::join>();
        w->jpages()->set_text("1,2");
        return static_cast<toolkit::tool_window*>(w);
    };
    const auto shapes_window = [this] {
        auto* w = open<pagetools::shapes>();
        w->line_box(1)->set_value(true);
        for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
                 {"p_x1", "20"}, {"p_y1", "20"}, {"p_x2", "100"}, {"p_y2", "50"}})
            w->text_field(name)->set_text(text);
        return static_cast<toolkit::tool_window*>(w);
    };
    const auto window = [this]<class W>(W*) {
        return [this] { return static_cast<toolkit::tool_window*>(open<W>()); };
    };
    const auto split_window = window(static_cast<pagetools::split*>(nullptr));
    const auto rotate_window = window(static_cast<pagetools::rotate*>(nullptr));
    const auto resize_window = [this] {
        auto* w = open<pagetools::resize>();
        for (const char* name : {"topm", "bottomm", "leftm", "rightm"})
            w->text_field(name)->set_text("5");
        return static_cast<toolkit::tool_window*>(w);
    };
    const auto jpeg_window = [this] {
        auto* w = open<pagetools::pdf_jpeg>();
        w->text_field("pg_no")->set_text("1");
        return static_cast<toolkit::tool_window*>(w);
    };
    const auto opacity_window = window(static_cast<pagetools::opacity*>(nullptr));
    const auto ss_window = window(static_cast<pagetools::ss_perfect*>(nullptr));
    const auto opa_window = window(static_cast<pagetools::opa_marks*>(nullptr));
    const std::string opa_stages = "Reading PDF | Analyzing PDF | Reading Page details | Reading Page Resource details | "
                                   "Writing Objects | Adding Registration Marks | Writing Cross Reference Table";
    const run_case cases[] = {
        // By hand the resting caption comes back after every file, the bar hidden; the
        // field is emptied at the end.
        {"scale by hand", scale_window, "", ab,
         "Scaling PDF pages | Writing scaled PDF | Scale Pages | Scaling PDF pages | Writing scaled PDF | Scale Pages | "
         "(told)",
         false, ""},
        // While a script records or replays, the button and the bar stay as the writer
        // left them, after each file and at the end, and the field keeps the last name.
        {"scale recorded", scale_window, "n", ab,
         "Scaling PDF pages | Writing scaled PDF | Scaling PDF pages | Writing scaled PDF | (told)", true, "b.pdf"},
        {"scale replayed", scale_window, "r", ab,
         "Scaling PDF pages | Writing scaled PDF | Scaling PDF pages | Writing scaled PDF", true, "b.pdf"},
        // A file that cannot be opened shows no stage: the button keeps its caption.
        {"scale by hand, a file that fails", scale_window, "", {"x.pdf"}, "(told)", false, ""},
        // The tile tool's own caption after a run by hand is "Tiled Pages"; a script's run
        // leaves the button as it found it.
        {"tile by hand", tile_window, "", ab, "Tiled Pages | (told)", false, ""},
        {"tile recorded", tile_window, "n", ab, "(told)", false, "b.pdf"},
        {"tile replayed", tile_window, "r", ab, "", false, "b.pdf"},
        {"duplicate by hand", duplicate_window, "", ab,
         "Duplicating PDF pages | Writing duplicated PDF | Duplicate Pages | Duplicating PDF pages | "
         "Writing duplicated PDF | Duplicate Pages | (told)",
         false, ""},
        {"duplicate recorded", duplicate_window, "n", ab,
         "Duplicating PDF pages | Writing duplicated PDF | Duplicating PDF pages | Writing duplicated PDF | (told)",
         false, "b.pdf"},
        // Document Pages: a selection or order that wrote its file puts the button's caption
        // back and hides the bar before the file is told, by hand and in a script alike.
        {"even pages by hand", even_pages_window, "", ab,
         "Reading PDF | Extracting Even pages | Extract PDF | (told) | Reading PDF | Extracting Even pages | "
         "Extract PDF | (told)",
         false, ""},
        {"even pages recorded", even_pages_window, "n", ab,
         "Reading PDF | Extracting Even pages | Extract PDF | (told) | Reading PDF | Extracting Even pages | "
         "Extract PDF | (told)",
         false, "b.pdf"},
        {"even pages replayed", even_pages_window, "r", ab,
         "Reading PDF | Extracting Even pages | Extract PDF | Reading PDF | Extracting Even pages | Extract PDF", false,
         "b.pdf"},
        // Document Pages leaves the button and the bar as the writer left them after a file
        // that failed, by hand as well (a page the file lacks: its stage, the bar shown);
        // after a written one it rests again.
        {"a page selection that fails", page_nine_window, "", {"a.pdf"},
         "Reading PDF | Extracting Selected pages | (told) | (told)", true, ""},
        // Join rests after every file in every mode, the summary told before the last file
        // rests; only by hand is the field emptied.
        {"join by hand", join_window, "", ab,
         "Reading PDF | Reading PDF page sizes | Joining PDF pages | Join Pages | Reading PDF | "
         "Reading PDF page sizes | Joining PDF pages | (told) | Join Pages",
         false, ""},
        {"join recorded", join_window, "n", ab,
         "Reading PDF | Reading PDF page sizes | Joining PDF pages | Join Pages | Reading PDF | "
         "Reading PDF page sizes | Joining PDF pages | (told) | Join Pages",
         false, "b.pdf"},
        {"join replayed", join_window, "r", ab,
         "Reading PDF | Reading PDF page sizes | Joining PDF pages | Join Pages | Reading PDF | "
         "Reading PDF page sizes | Joining PDF pages | Join Pages",
         false, "b.pdf"},
        // Add Shapes: a recorded run rests once, at its end; a replayed one does not.
        {"shapes by hand", shapes_window, "", ab,
         "Reading PDF | Add Lines, Boxes or Circles | Reading PDF | Add Lines, Boxes or Circles | (told)", false, ""},
        {"shapes recorded", shapes_window, "n", ab, "Reading PDF | (told) | Add Lines, Boxes or Circles", false,
         "b.pdf"},
        {"shapes replayed", shapes_window, "r", ab, "Reading PDF", false, "b.pdf"},
        // The tools whose summary is told while the last file's stage still shows: by hand
        // the caption and the bar rest after it; while a script records or replays they
        // stay as the writer left them, after each file and at the end.
        {"split by hand", split_window, "", ab,
         "Splitting PDF | Writing split pdfo. | Split Pages | Splitting PDF | Writing split pdfo. | (told) | "
         "Split Pages",
         false, ""},
        {"split recorded", split_window, "n", ab,
         "Splitting PDF | Writing split pdfo. | Splitting PDF | Writing split pdfo. | (told)", true, "b.pdf"},
        {"split replayed", split_window, "r", ab, "Splitting PDF | Writing split pdfo. | Splitting PDF | "
         "Writing split pdfo.", true, "b.pdf"},
        {"rotate by hand", rotate_window, "", ab,
         "Rotating PDF pages | Writing rotated PDF | Rotate Pages | Rotating PDF pages | Writing rotated PDF | "
         "(told) | Rotate Pages",
         false, ""},
        {"rotate recorded", rotate_window, "n", ab,
         "Rotating PDF pages | Writing rotated PDF | Rotating PDF pages | Writing rotated PDF | (told)", true,
         "b.pdf"},
        {"rotate replayed", rotate_window, "r", ab,
         "Rotating PDF pages | Writing rotated PDF | Rotating PDF pages | Writing rotated PDF", true, "b.pdf"},
        {"resize by hand", resize_window, "", ab, "Reading PDF | Resize Pages | Reading PDF | (told) | Resize Pages",
         false, ""},
        {"resize recorded", resize_window, "n", ab, "Reading PDF | (told)", false, "b.pdf"},
        {"resize replayed", resize_window, "r", ab, "Reading PDF", false, "b.pdf"},
        {"PDF to JPEG by hand", jpeg_window, "", ab,
         "Converting Pages to JPEG | Convert Pages to JPEG | Converting Pages to JPEG | (told) | "
         "Convert Pages to JPEG",
         false, ""},
        {"PDF to JPEG recorded", jpeg_window, "n", ab, "Converting Pages to JPEG | (told)", true, "b.pdf"},
        {"PDF to JPEG replayed", jpeg_window, "r", ab, "Converting Pages to JPEG", true, "b.pdf"},
        {"opacity by hand", opacity_window, "", ab,
         "Reading PDF | Applying Opacity | Writing PDF with opacity. | Set Page Opacity | Reading PDF | "
         "Applying Opacity | Writing PDF with opacity. | (told) | Set Page Opacity",
         false, ""},
        {"opacity recorded", opacity_window, "n", ab,
         "Reading PDF | Applying Opacity | Writing PDF with opacity. | Reading PDF | Applying Opacity | "
         "Writing PDF with opacity. | (told)",
         true, "b.pdf"},
        {"opacity replayed", opacity_window, "r", ab,
         "Reading PDF | Applying Opacity | Writing PDF with opacity. | Reading PDF | Applying Opacity | "
         "Writing PDF with opacity.",
         true, "b.pdf"},
        // Saddle Stitch to Perfect puts its caption back after every file in every mode, the
        // summary first; only by hand is the bar reset.
        {"saddle stitch to perfect by hand", ss_window, "", ab,
         "Reading PDF | Reading page sizes. | Ordering pages. | Writing imposed PDF | Saddle Stitch to Perfect | "
         "Reading PDF | Reading page sizes. | Ordering pages. | Writing imposed PDF | (told) | "
         "Saddle Stitch to Perfect",
         false, ""},
        {"saddle stitch to perfect recorded", ss_window, "n", ab,
         "Reading PDF | Reading page sizes. | Ordering pages. | Writing imposed PDF | Saddle Stitch to Perfect | "
         "Reading PDF | Reading page sizes. | Ordering pages. | Writing imposed PDF | (told) | "
         "Saddle Stitch to Perfect",
         false, "b.pdf"},
        {"saddle stitch to perfect replayed", ss_window, "r", ab,
         "Reading PDF | Reading page sizes. | Ordering pages. | Writing imposed PDF | Saddle Stitch to Perfect | "
         "Reading PDF | Reading page sizes. | Ordering pages. | Writing imposed PDF | Saddle Stitch to Perfect",
         false, "b.pdf"},
        // The OPA and CNC marks rest after every file in every mode, the summary first.
        {"OPA marks by hand", opa_window, "", ab, opa_stages + " | Add OPA Marks | " + opa_stages + " | (told) | Add OPA Marks",
         false, ""},
        {"OPA marks recorded", opa_window, "n", ab,
         opa_stages + " | Add OPA Marks | " + opa_stages + " | (told) | Add OPA Marks", false, ""},
        {"OPA marks replayed", opa_window, "r", ab, opa_stages + " | Add OPA Marks | " + opa_stages + " | Add OPA Marks",
         false, ""},
    };
    for (const run_case& c : cases) {
        vexa_test::expect_run_case(c, [this](const QString& name) { return path(name); });
        flush();
    }
}

// By hand Join and PDF TO JPEG put the caption's colour back to black after each file,
// whatever a drag left it; while a script records they leave it.
TEST_F(RunCaptions, ByHandTheCaptionIsBlackAgainAfterEachFile)
{
    make_pdf(path("a.pdf"), 2);
    const auto join_window = [this] {
        auto* w = open<pagetools::join>();
        w->jpages()->set_text("1,2");
        return static_cast<toolkit::tool_window*>(w);
    };
    const auto jpeg_window = [this] { return static_cast<toolkit::tool_window*>(open<pagetools::pdf_jpeg>()); };
    const struct {
        const char* name;
        std::function<toolkit::tool_window*()> open_tool;
        QString mode;
        QColor colour; // of the caption after the run
    } cases[] = {
        {"join by hand", join_window, "", QColor(0, 0, 0)},
        {"join recorded", join_window, "n", QColor(255, 0, 0)},
        {"PDF to JPEG by hand", jpeg_window, "", QColor(0, 0, 0)},
        {"PDF to JPEG recorded", jpeg_window, "n", QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::tool_window* w = c.open_tool();
        // A drag of a file that is no PDF turns the caption red.
        w->action_button_DragEnter({path("notes.txt")});
        ASSERT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
        answers.open_answers.push_back({path("a.pdf")});
        answers.yes_no_answers = {true, true}; // outputs of an earlier case are replaced
        vexa_test::run_in_mode(c.mode, path("rec.sts"), [&] { w->action_button_Action(); });
        answers.messages();
        EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), c.colour);
        w->close();
        flush();
    }
}

} // namespace
