// The window's side of an album job: the action button's checks, the questions before a
// job and the page groups.
#include "album/album_start.h"

#include <gtest/gtest.h>

namespace {

// Pins down three steps that come before an album job: whether the start is allowed, what is asked
// first, and how pages fall into substrate groups. The first test starts from the state built
// here, which passes the checks, and spoils a copy of it for each row. It leaves the page count,
// substrates and flags at their defaults, so those defaults must pass too. The other two tests
// call their functions directly, without this state.
album::start_state ready()
{
    album::start_state s;
    s.image_rows = 3;
    s.first_split = QStringLiteral("1");
    s.quality = QStringLiteral("90");
    s.output_folder = QStringLiteral("/out");
    s.sh_wd = QStringLiteral("320");
    s.sh_ht = QStringLiteral("450");
    return s;
}

TEST(AlbumStart, ActionButtonChecksInTheirOrder)
{
    // An empty message means the job may start; otherwise the text must match exactly.
    struct row {
        const char* what;
        std::function<void(album::start_state&)> change;
        const char* message;
    };
    const row rows[] = {
        {"ready", [](auto&) {}, ""},
        {"no images, transparent ticked",
         [](auto& s) {
             // Two faults at once: no images, and transparent ticked with no substrate listed. The
             // expected message shows that the image check answers first.
             s.image_rows = 0;
             s.trans = true;
         },
         "Please select IMAGES to convert"},
        {"no row makes a page", [](auto& s) { s.pages = 0; }, "No image of the list makes a page: every Split is below 1."},
        {"no transparent substrate", [](auto& s) { s.trans = true; }, "Transparent substrate missing."},
        {"split first image",
         [](auto& s) {
             s.trans = true;
             // With the substrate listed, the split of 2 is the one fault left to report.
             s.substrates = {QStringLiteral("Transparent")};
             s.first_split = QStringLiteral("2");
         },
         "Transparent Sheet must be of single page width."},
        {"pairs share a substrate",
         [](auto& s) {
             s.duplex = s.separate_substrate = true;
             // Duplex pairs are pages 1-2 and 3-4, each on one substrate; the odd fifth page has
             // no partner to differ from.
             s.page_substrates = {"A", "A", "B", "B", "C"};
         },
         ""},
        {"transparent sheet stands alone",
         [](auto& s) {
             s.duplex = s.separate_substrate = s.trans = true;
             s.substrates = {QStringLiteral("Transparent")};
             // The transparent page is taken out before pairing, so the pairs are A/A and B/C, and
             // the second one clashes.
             s.page_substrates = {"T", "A", "A", "B", "C"};
         },
         "Two sides have different substrates."},
        {"substrate names in other letter case",
         [](auto& s) {
             s.duplex = s.separate_substrate = s.trans = true;
             s.substrates = {QStringLiteral("transparent")};
             // Passes only if the first page is left out of the pairs and Matt equals MATT
             // regardless of case; pairing from page 1 would set transparent against Matt.
             s.page_substrates = {"transparent", "Matt", "MATT"};
         },
         ""},
        {"one sheet size", [](auto& s) { s.sh_ht.clear(); }, "Invalid Sheet Size"},
        {"no sheet size",
         [](auto& s) {
             s.sh_wd.clear();
             s.sh_ht.clear();
         },
         ""},
        {"empty quality", [](auto& s) { s.quality.clear(); }, "JPEG Quality must be a number from 1 to 100."},
        {"quality 0", [](auto& s) { s.quality = QStringLiteral("0"); }, "JPEG Quality must be a number from 1 to 100."},
        {"quality 101 is written at 100", [](auto& s) { s.quality = QStringLiteral("101"); }, ""},
        {"no folder", [](auto& s) { s.output_folder.clear(); }, "Please choose a folder for the album PDF."},
        {"still running", [](auto& s) { s.running = true; },
         "An album job is running. Please wait until it ends or cancel it."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh state for each row keeps one row's change from reaching the next.
        auto s = ready();
        r.change(s);
        EXPECT_EQ(album::check_start(s), QLatin1String(r.message));
    }
}

TEST(AlbumStart, QuestionsBeforeTheJob)
{
    EXPECT_EQ(album::warnings_question(0), QString());
    EXPECT_EQ(album::warnings_question(1), QStringLiteral("There is one warning. Proceed ?"));
    EXPECT_EQ(album::warnings_question(2), QStringLiteral("There are 2 warnings. Proceed ?"));
    EXPECT_TRUE(album::needs_blank_page(true, false, QStringLiteral("7")));
    // The second flag takes one page out of the pairing: 7 pages leave 6, which pair off, while 8
    // leave 7 and need a blank.
    EXPECT_FALSE(album::needs_blank_page(true, true, QStringLiteral("7")));
    EXPECT_TRUE(album::needs_blank_page(true, true, QStringLiteral("8")));
    EXPECT_FALSE(album::needs_blank_page(false, false, QStringLiteral("7")));
    // Text that is not a number asks for no blank page.
    EXPECT_FALSE(album::needs_blank_page(true, false, QStringLiteral("pages")));
    const album::album_image before{QStringLiteral("/a.jpg"), 200, 300, 300, 2, {}};
    // With a size of 0 the width comes from the neighbouring image, but its resolution of 300 and
    // its 2 parts are not carried over.
    const auto blank = album::blank_page_row(0, 0, before);
    EXPECT_TRUE(blank.file.isEmpty());
    EXPECT_EQ(blank.m_width, 200);
    EXPECT_EQ(blank.m_res, 72);
    EXPECT_EQ(blank.m_parts, 1);
    // A given width wins over the neighbour's 200 and is rounded to two decimals.
    EXPECT_EQ(album::blank_page_row(210.456, 0, before).m_width, 210.46);
    EXPECT_EQ(album::first_image_name(QStringLiteral("/photos/holiday 01.jpg")), QStringLiteral("holiday 01"));
}

TEST(AlbumStart, PageGroups)
{
    const QList<album::page_row> rows = {{"1", "Matt", ""}, {"2", "Gloss", ""}, {"3", "Other", ""}};
    album::album_job job;
    album::make_groups(job, rows, {"Silk", "Matt", "Gloss"}, {});
    // Without separate substrates all pages share one group; each page number is followed by a
    // space, the last one included.
    EXPECT_EQ(job.groups, QStringList({"1 2 3 "}));
    job.m_separate_substrate = true;
    album::make_groups(job, rows, {"Silk", "Matt", "Gloss"}, {});
    // The unlisted substrate goes to the first group.
    EXPECT_EQ(job.groups, QStringList({"3 ", "1 ", "2 "}));
    EXPECT_EQ(job.group_names, QStringList({"Silk", "Matt", "Gloss"}));
    album::make_groups(job, {{"1", "Matt", ""}}, {"Silk", "Matt", "Gloss"}, {});
    // The same job is filled again, so old groups must be replaced, and empty groups stay to keep
    // each position matched to its substrate.
    EXPECT_EQ(job.groups, QStringList({"", "1 ", ""}));
    album::make_groups(job, {{"1", "MATT", ""}, {"2", "gloss", ""}}, {"Silk", "Matt", "Gloss"}, {});
    EXPECT_EQ(job.groups, QStringList({"", "1 ", "2 "}));
}

} // namespace
