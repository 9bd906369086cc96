// The engine keeps a caller's own graphics state off the pages it places: drawing at the
// top level of a page goes inside a q ... Q of the engine's own, closed before a page is
// placed, and what a caller's own q still has changed is set back inside the placement;
// the caller's selection holds for its own drawing afterwards.
#include "placed_state.h"

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine/render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

struct row {
    const char* name;
    std::function<void(engine::pdf_engine&, engine::template_id)> draw;
};

// The sheet is 500 x 400; the fixture goes at (50, 50) at its own size.
const row rows[] = {
    {"marks before and after, top level",
     [](engine::pdf_engine& pdf, engine::template_id t) {
         pdf.set_stroke_color({1, 1, 1, 1});
         pdf.set_line_width(0.25);
         pdf.set_fill_color({0, 0, 0, 0});
         pdf.set_dash("3,3", 0);
         pdf.rectangle(5, 5, 20, 20, engine::paint::fill_stroke);
         pdf.place_template(t, 50, 50, 200, 150);
         pdf.rectangle(300, 300, 20, 20, engine::paint::fill_stroke);
     }},
    {"state set inside the caller's q around the page",
     [](engine::pdf_engine& pdf, engine::template_id t) {
         pdf.save_state();
         pdf.set_stroke_color({1, 0, 0, 0});
         pdf.set_line_width(3);
         pdf.set_text_render(engine::text_render::stroke);
         pdf.set_font("DejaVu Sans", 0, 12);
         pdf.write_text(300, 300, "marks");
         pdf.translate(50, 50);
         pdf.place_template(t, 0, 0, 200, 150);
         pdf.restore_state();
     }},
    {"coordinates moved at the top level after own drawing",
     [](engine::pdf_engine& pdf, engine::template_id t) {
         pdf.set_stroke_color({0, 1, 0, 0});
         pdf.set_line_width(5);
         pdf.move_to(0, 0);
         pdf.line_to(40, 0);
         pdf.paint_path(engine::paint::stroke);
         pdf.translate(50, 50);
         pdf.place_template(t, 0, 0, 200, 150);
     }},
    {"a clip at the top level inside own drawing",
     [](engine::pdf_engine& pdf, engine::template_id t) {
         pdf.set_fill_color({0, 0, 1, 0});
         pdf.rectangle(0, 0, 500, 400, engine::paint::none);
         pdf.clip(engine::clip_rule::nonzero);
         pdf.rectangle(400, 300, 50, 50, engine::paint::fill);
         pdf.place_template(t, 50, 50, 200, 150);
     }},
};

// An output document on `out` with the fixture open for import and one 500 x 400 page.
void begin_sheet(engine::pdf_engine& pdf, const fs::path& input, const fs::path& out)
{
    ASSERT_GE(pdf.open_import_file(input), 0);
    ASSERT_TRUE(pdf.create_document(out));
    pdf.append_page();
    pdf.set_page_width(500);
    pdf.set_page_height(400);
}

TEST(OwnState, ThePlacedPageFindsTheInitialStateWhateverTheCallerSet)
{
    vexa_test::temp_dir dir;
    const fs::path input = fidelity_test::make_default_state_pdf(dir / "fixture.pdf");
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path out = dir / "sheet.pdf";
        engine::pdf_engine pdf;
        begin_sheet(pdf, input, out);
        r.draw(pdf, pdf.import_page(1));
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        const auto reading = fidelity_test::read_placed_state(out);
        EXPECT_EQ(reading.placed, 1);
        for (const auto& leak : reading.leaks)
            ADD_FAILURE() << leak;
        for (const auto& own : reading.unbracketed)
            ADD_FAILURE() << own;
        EXPECT_EQ(fidelity_test::compare_placed_pixels(out, input), "");
    }
}

// The caller's colour and width hold for its drawing after a placed page, on the next page,
// and after its own q closes, though the engine's q closed in between.
TEST(OwnState, TheCallersSelectionHoldsAfterAPlacedPage)
{
    vexa_test::temp_dir dir;
    const fs::path input = fidelity_test::make_default_state_pdf(dir / "fixture.pdf");
    const fs::path out = dir / "sheet.pdf";
    engine::pdf_engine pdf;
    begin_sheet(pdf, input, out);
    pdf.set_fill_color({0, 1, 0, 0}); // magenta
    pdf.rectangle(10, 10, 20, 20, engine::paint::fill);
    pdf.place_template(pdf.import_page(1), 50, 50, 200, 150);
    pdf.rectangle(300, 300, 20, 20, engine::paint::fill);
    pdf.save_state();
    pdf.rectangle(350, 300, 20, 20, engine::paint::fill);
    pdf.restore_state();
    pdf.append_page();
    pdf.set_page_width(500);
    pdf.set_page_height(400);
    pdf.place_template(pdf.import_page(1), 50, 50, 200, 150);
    pdf.save_state();
    pdf.rectangle(300, 300, 20, 20, engine::paint::fill);
    pdf.restore_state();
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    engine::page_renderer renderer;
    renderer.set_colour_management(false);
    ASSERT_TRUE(renderer.open(out));
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        const auto px = renderer.render(page, 72, engine::pixel_format::cmyk);
        ASSERT_TRUE(px);
        for (auto [x, y] : {std::pair{310, 90}, {360, 90}}) {
            if (page == 2 && x == 360)
                continue;
            const std::uint8_t* p = px->at(x, y);
            EXPECT_EQ(int(p[0]), 0);
            EXPECT_EQ(int(p[1]), 255) << x << "," << y;
            EXPECT_EQ(int(p[3]), 0);
        }
    }
    EXPECT_TRUE(fidelity_test::read_placed_state(out).leaks.empty());
}

} // namespace
