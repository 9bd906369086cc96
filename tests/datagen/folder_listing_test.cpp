#include "datagen/folder_listing.h"
#include "datagen_test_util.h"

#include <gtest/gtest.h>

using namespace datagen;
using namespace datagen_test;

namespace {

// A folder of files and one sub-folder, with names in several scripts.
void fill(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "Sub.pdf");
    for (const char* name : {"b.pdf", "A.PDF", "c.jpg", "d.png", "noext", ".hidden.pdf", "\xc3\xa9t\xc3\xa9.pdf",
                             "\xe6\x97\xa5\xe6\x9c\xac.jpg", "\xd0\x96\xd1\x83\xd0\xba.txt", "z.tar.gz"})
        write_text(folder / name, "x");
}

} // namespace

TEST(list_folder, lists_entries_in_name_order_filtered_by_extension)
{
    vexa_test::temp_dir dir;
    const auto folder = dir / "jobs";
    fill(folder);
    struct listing_case {
        const char* ftypes;
        std::string expected;
    };
    const std::vector<listing_case> cases = {
        {"", crlf({"A.PDF", "b.pdf", "c.jpg", "d.png", "noext", "Sub.pdf", "z.tar.gz", "\xc3\xa9t\xc3\xa9.pdf",
                   "\xd0\x96\xd1\x83\xd0\xba.txt", "\xe6\x97\xa5\xe6\x9c\xac.jpg"})},
        {"pdf,jpg",
         crlf({"A.PDF", "b.pdf", "c.jpg", "Sub.pdf", "\xc3\xa9t\xc3\xa9.pdf", "\xe6\x97\xa5\xe6\x9c\xac.jpg"})},
        {".pdf", ""},
        {"png, jpg", "d.png\r\n"}, // " jpg" matches nothing; the last entry is not listed, so a line end stays
        {"gz,", crlf({"noext", "z.tar.gz"}) + "\r\n"}, // the empty item matches names without an extension
        {"txt", "\xd0\x96\xd1\x83\xd0\xba.txt\r\n"},
        {"jpg", crlf({"c.jpg", "\xe6\x97\xa5\xe6\x9c\xac.jpg"})}, // the last entry: no line end
    };
    for (const auto& c : cases) {
        const result r = list_folder(q(folder), QString::fromUtf8(c.ftypes), q(dir / "data.txt"));
        ASSERT_TRUE(r.ok) << c.ftypes;
        EXPECT_EQ(r.message, "data.txt created.");
        EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), c.expected) << c.ftypes;
    }
}

TEST(list_folder, lists_its_own_output_saved_into_the_folder)
{
    vexa_test::temp_dir dir;
    write_text(dir / "a.txt", "x");
    write_text(dir / "z.pdf", "x");
    ASSERT_TRUE(list_folder(q(dir.path()), "txt", q(dir / "data.txt")).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), crlf({"a.txt", "data.txt"}) + "\r\n");
    // Run again: the output is now an entry like any other, and no temporary is listed.
    ASSERT_TRUE(list_folder(q(dir.path()), "", q(dir / "data.txt")).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), crlf({"a.txt", "data.txt", "z.pdf"}));
}

TEST(list_folder, writes_an_empty_file_for_an_empty_folder_and_refuses_a_missing_one)
{
    vexa_test::temp_dir dir;
    std::filesystem::create_directories(dir / "empty");
    ASSERT_TRUE(list_folder(q(dir / "empty"), "", q(dir / "data.txt")).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), "");
    EXPECT_FALSE(list_folder(q(dir / "missing"), "", q(dir / "data.txt")).ok);
}
