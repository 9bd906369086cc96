// The optimiser's page check prints what prints: the annotations with the Print flag, and
// none without it, with both of its renderers.
#include "common/numbered_objects_pdf.h"
#include "common/test_support.h"
#include "engine/optimiser.h"
#include "media_test_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A page of 200 x 200 points framed by a line, with one red square annotation of
// flags `flags` at `rect` drawn by its appearance.
struct annotated_page {
    int flags = 4;
    std::string rect = "[20 20 60 60]";
};

std::string annotated_pages_pdf(const std::vector<annotated_page>& pages)
{
    std::vector<vexa_test::pdf_object> objects = {{"<< /Type /Catalog /Pages 2 0 R >>"}, {}};
    std::string kids;
    for (const annotated_page& p : pages) {
        const std::size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                           std::to_string(page + 1) + " 0 R /Annots [" + std::to_string(page + 2) + " 0 R] >>"});
        objects.push_back({"<< >>", "0 0 0 RG 1 1 198 198 re S"});
        objects.push_back({"<< /Type /Annot /Subtype /Square /F " + std::to_string(p.flags) + " /Rect " + p.rect +
                           " /AP << /N " + std::to_string(page + 3) + " 0 R >> >>"});
        objects.push_back({"<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] >>", "1 0 0 rg 0 0 40 40 re f"});
    }
    objects[1].dict = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return vexa_test::numbered_objects_pdf(objects);
}

} // namespace

// An annotation that prints and moved is a change; one that does not print (no Print flag,
// or hidden) is out of the check wherever it lies, also where a viewer shows it.
TEST(MediaOptimiser, ThePageCheckPrintsTheAnnotationsThatPrint)
{
    struct moved_case {
        const char* name;
        int flags;
        bool told;
    };
    const moved_case cases[] = {
        {"printing", 4, true},
        {"printing, not shown on screen", 4 | 32, true},
        {"shown on screen, not printing", 0, false},
        {"hidden", 4 | 2, false},
    };
    std::vector<annotated_page> as_they_were, moved;
    for (const moved_case& c : cases) {
        as_they_were.push_back({c.flags, "[20 20 60 60]"});
        moved.push_back({c.flags, "[120 120 160 160]"});
    }
    vexa_test::temp_dir dir;
    const auto before = dir / "before.pdf", after = dir / "after.pdf";
    media_test::write_bytes(before, annotated_pages_pdf(as_they_were));
    media_test::write_bytes(after, annotated_pages_pdf(moved));
    std::string error;
    const std::vector<unsigned> told = engine::pages_print_alike(before, after, engine::print_check{}, &error);
    ASSERT_EQ(told.size(), std::size(cases)) << error;
    for (std::size_t i = 0; i < told.size(); ++i)
        EXPECT_EQ(told[i] != engine::print_alike, cases[i].told)
            << cases[i].name << ": " << engine::print_change_text(told[i]);
}
