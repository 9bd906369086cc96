// The standard rewrite: a classic-table copy of an object-stream file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/test_support.h"
#include "pdfreader/rewrite.h"
#include "pdfreader/text_helpers.h"
#include "reader_fixture.h"

using namespace pdf_reader;
namespace fs = std::filesystem;

namespace {

void write_bytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Renders every page at 40 dpi as PGM bytes, one string per page.
std::vector<std::string> render(const fs::path& pdf, const fs::path& folder, const std::string& stem)
{
    vexa_test::run_command({"pdftoppm", "-r", "40", "-gray", pdf.string(), (folder / stem).string()});
    std::vector<std::string> pages;
    for (int page = 1;; ++page) {
        const fs::path file = folder / (stem + "-" + std::to_string(page) + ".pgm");
        if (!fs::exists(file))
            break;
        pages.push_back(vexa_test::read_file(file));
    }
    return pages;
}

} // namespace

TEST(reader_rewrite, object_stream_file_becomes_a_checked_classic_file)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "b.pdf";
    fs::copy_file(vexa_test::test_data("pdf_reader/b.pdf"), input);
    write_bytes(dir / "b_std.pdf", "an older file of the same name");

    analyzer a;
    a.intake(input);
    ASSERT_TRUE(a.fields.std_pdf_visible);
    EXPECT_EQ(a.create_standard_pdf(), std::vector<std::string>{"Standard version b_std.pdf creaed."});
    EXPECT_FALSE(a.fields.std_pdf_visible);

    const fs::path output = dir / "b_std.pdf";
    const std::string bytes = vexa_test::read_file(output);
    EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.7\r");
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "%%EOF");
    const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;

    const auto before = render(input, dir.path(), "in");
    const auto after = render(output, dir.path(), "out");
    ASSERT_EQ(before.size(), 3u);
    EXPECT_TRUE(before == after);

    // Every in-use entry points at its object's header; the copy analyses alike.
    analyzer again;
    again.intake(output);
    EXPECT_EQ(again.fields.display, a.fields.display);
    EXPECT_FALSE(again.fields.std_pdf_visible);
    for (std::size_t i = 0; i < again.doc.object_nos.size(); ++i) {
        const int64_t n = again.doc.object_nos[i];
        if (n != 0) {
            EXPECT_EQ(bytes.compare(again.doc.object_loc[i], std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0);
        }
    }
}

TEST(reader_rewrite, table_layout)
{
    // Objects 1, 2 and 4 in use, 3 free: five entries, 3 free, first object at 9.
    analyzer a;
    a.doc.set_bytes("%PDF-1.5\n1 0 obj <<>> endobj 2 0 obj 2 endobj 4 0 obj 4 endobj");
    a.doc.object_nos = {0, 1, 2, 3, 4};
    a.doc.object_free = {"f", "n", "n", "f", "n"};
    a.doc.object_loc = {0, 9, 29, 0, 45};
    a.doc.object_ver = {0, 0, 0, 0, 0};
    a.doc.trailer_object = "<< /Type /XRef /Root 1 0 R /Size 5 >>";
    a.doc.reindex();
    std::string error;
    const std::string out = standard_pdf_bytes(a.doc, &error);
    const std::string expected_objects = "%PDF-1.5\r1 0 obj <<>> endobj\r2 0 obj 2 endobj\r4 0 obj 4 endobj\r";
    ASSERT_EQ(out.substr(0, expected_objects.size()), expected_objects);
    EXPECT_EQ(out.substr(expected_objects.size()),
              "xref\r0 5\n0000000000 65535 f \r0000000009 00000 n \r0000000029 00000 n \r0000000000 00000 f \r"
              "0000000046 00000 n \rtrailer\r<</Size 5 /Root 1 0 R>>\rstartxref\r" +
                  std::to_string(expected_objects.size()) + "\r%%EOF");

    EXPECT_EQ(standard_name("/x/a.pdf.pdf"), fs::path("/x/a_std.pdf"));
    EXPECT_EQ(standard_name("/x/report"), fs::path("/x/report_std.pdf"));
}

TEST(reader_rewrite, failures_are_reported_and_leave_no_file)
{
    vexa_test::temp_dir dir;
    // An object number far beyond any table: nothing is written.
    const fs::path huge = dir / "huge.pdf";
    fs::copy_file(vexa_test::test_data("pdf_reader/damaged/huge_object_number.pdf"), huge);
    analyzer a;
    a.intake(huge);
    ASSERT_TRUE(a.fields.std_pdf_visible);
    EXPECT_EQ(a.create_standard_pdf(),
              std::vector<std::string>{"The object numbers of this file are too large for a standard PDF."});
    EXPECT_FALSE(fs::exists(dir / "huge_std.pdf"));

    // The output cannot replace what stands at its name: no success message,
    // nothing left behind.
    const fs::path input = dir / "b.pdf";
    fs::copy_file(vexa_test::test_data("pdf_reader/b.pdf"), input);
    fs::create_directory(dir / "b_std.pdf");
    write_bytes(dir / "b_std.pdf" / "keep", "x");
    analyzer b;
    b.intake(input);
    const auto m = b.create_standard_pdf();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], "The file b_std.pdf could not be written.");
    EXPECT_TRUE(b.fields.std_pdf_visible);
    EXPECT_EQ(vexa_test::read_file(dir / "b_std.pdf" / "keep"), "x");
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2); // b.pdf and huge.pdf

    // No file behind the model (a cancelled Select): refused.
    b.intake_cancelled();
    EXPECT_EQ(b.create_standard_pdf(),
              std::vector<std::string>{"There is no analysed file to write a standard version of."});
}
