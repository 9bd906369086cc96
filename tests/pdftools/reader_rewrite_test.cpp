// The standard rewrite: a classic-table copy of an object-stream file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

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
            EXPECT_EQ(
                bytes.compare(again.doc.object_loc[i], std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0);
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

    // The root reference is cut at the next "/" and trimmed; what lies inside it stays.
    a.doc.trailer_object = "<< /Type /XRef /Root\r\n 1  0\nR\r/Size 5 >>";
    const std::string spaced = standard_pdf_bytes(a.doc, &error);
    EXPECT_NE(spaced.find("trailer\r<</Size 5 /Root 1  0\nR>>\r"), std::string::npos) << spaced;

    // Only a final ".pdf" is dropped, so that "a.pdf" and "a.pdf.pdf" keep apart.
    const std::pair<const char*, const char*> names[] = {{"/x/a.pdf", "/x/a_std.pdf"},
                                                         {"/x/a.pdf.pdf", "/x/a.pdf_std.pdf"},
                                                         {"/x/A.PDF", "/x/A_std.pdf"},
                                                         {"/x/a.pdf.v2", "/x/a.pdf.v2_std.pdf"},
                                                         {"/x/report", "/x/report_std.pdf"}};
    for (const auto& [input, output] : names)
        EXPECT_EQ(standard_name(input), fs::path(output)) << input;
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
    EXPECT_FALSE(a.fields.std_pdf_visible);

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
    EXPECT_FALSE(b.fields.std_pdf_visible) << "the button goes after its press, written or not";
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

namespace {

struct pdf_object {
    int64_t number;
    int64_t generation;
    std::string body;
};

// One revision: its objects, then a cross-reference stream (object `xref_number`,
// fields 1 4 2) with an entry for each of them and for itself, and
// /Prev when `prev` is not negative. Appended to `out`; returns the stream's offset.
int64_t append_revision(std::string& out, const std::vector<pdf_object>& objects, int64_t xref_number, int64_t prev)
{
    std::vector<std::pair<int64_t, std::string>> entries; // number, 7 bytes
    const auto entry = [](std::size_t offset, int64_t generation) {
        std::string e(7, '\0');
        e[0] = 1;
        for (int i = 0; i < 4; ++i)
            e[1 + i] = static_cast<char>((offset >> (8 * (3 - i))) & 0xff);
        e[5] = static_cast<char>((generation >> 8) & 0xff);
        e[6] = static_cast<char>(generation & 0xff);
        return e;
    };
    entries.emplace_back(0, std::string("\0\0\0\0\0\xff\xff", 7));
    for (const pdf_object& o : objects) {
        entries.emplace_back(o.number, entry(out.size(), o.generation));
        out += std::to_string(o.number) + " " + std::to_string(o.generation) + " obj\n" + o.body + "\nendobj\n";
    }
    const int64_t xref = static_cast<int64_t>(out.size());
    entries.emplace_back(xref_number, entry(out.size(), 0));
    std::string index, rows;
    for (const auto& [number, bytes] : entries) {
        index += std::to_string(number) + " 1 ";
        rows += bytes;
    }
    const std::string data = deflate_stream(rows);
    out += std::to_string(xref_number) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xref_number + 1) +
           " /W [1 4 2] /Index [" + index + "] /Root 1 0 R /Filter /FlateDecode" +
           (prev >= 0 ? " /Prev " + std::to_string(prev) : std::string()) + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return xref;
}

std::string page_content(const std::string& ops)
{
    return "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "\nendstream";
}

} // namespace

// Clean files whose objects are not all of generation 0: the rewrite's table gives
// each object its own generation, an updated object is copied once (its newest
// revision), and the copy checks clean and draws as the input does.
TEST(reader_rewrite, generations_and_updates_are_kept_consistent)
{
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string pages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 1 R >>";
    struct rewrite_case {
        const char* name;
        std::string bytes;
    };
    std::vector<rewrite_case> cases;
    {
        std::string out = "%PDF-1.4\n";
        append_revision(
            out, {{1, 0, catalog}, {2, 0, pages}, {3, 0, page}, {6, 1, page_content("0 0 1 rg 20 20 80 80 re f")}}, 7,
            -1);
        cases.push_back({"generation", out});
    }
    {
        std::string out = "%PDF-1.4\n";
        const int64_t first = append_revision(
            out, {{1, 0, catalog}, {2, 0, pages}, {3, 0, page}, {6, 1, page_content("0 0 1 rg 20 20 80 80 re f")}}, 7,
            -1);
        append_revision(out, {{6, 1, page_content("1 0 0 rg 100 100 60 60 re f")}, {8, 2, "(added)"}}, 9, first);
        cases.push_back({"update", out});
    }
    for (const rewrite_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = dir / (std::string(c.name) + ".pdf");
        write_bytes(input, c.bytes);
        ASSERT_EQ(vexa_test::run_command({"qpdf", "--check", input.string()}).exit_code, 0) << "a clean input";

        analyzer a;
        a.intake(input);
        ASSERT_TRUE(a.fields.std_pdf_visible) << "an updated or regenerated file is offered a standard version";
        EXPECT_EQ(a.create_standard_pdf(),
                  std::vector<std::string>{"Standard version " + std::string(c.name) + "_std.pdf creaed."});
        const fs::path output = dir / (std::string(c.name) + "_std.pdf");
        const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
        EXPECT_EQ(check.exit_code, 0) << check.output;
        EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;
        EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
        EXPECT_TRUE(render(input, dir.path(), "in") == render(output, dir.path(), "out"));

        const std::string bytes = vexa_test::read_file(output);
        const std::size_t table = bytes.rfind("\rxref\r");
        ASSERT_NE(table, std::string::npos);
        EXPECT_NE(bytes.find(" 00001 n \r", table), std::string::npos) << "object 6 keeps its generation";
        EXPECT_EQ(bytes.find("6 1 obj"), bytes.rfind("6 1 obj")) << "one copy of object 6";
    }
}

TEST(reader_rewrite, a_table_that_disagrees_with_the_headers_does_not_read_back)
{
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string out = "%PDF-1.4\n";
    append_revision(out,
                    {{1, 0, catalog},
                     {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                     {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 1 R >>"},
                     {6, 1, page_content("0 g 0 0 10 10 re f")}},
                    7, -1);
    analyzer a;
    a.doc.set_bytes(out);
    ASSERT_TRUE(a.doc.analyze());
    std::string error;
    std::string bytes = standard_pdf_bytes(a.doc, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    EXPECT_EQ(read_back_problem(a.doc, bytes), "");
    // The table as it used to be written: generation 0 for an object "6 1 obj".
    const std::size_t entry = bytes.find(" 00001 n \r", bytes.rfind("\rxref\r"));
    ASSERT_NE(entry, std::string::npos) << bytes.substr(bytes.rfind("\rxref\r"));
    bytes.replace(entry, 10, " 00000 n \r");
    a.doc.pdf_in = "/x/in.pdf";
    EXPECT_EQ(read_back_problem(a.doc, bytes),
              "The standard version in_std.pdf did not read back as a sound PDF; it was not written.");
}

// An object stored in the file is copied as PDF reads it: "endobj" in a string,
// in a comment or in stream data does not end it, so the copy is whole and
// reads back clean.
TEST(reader_rewrite, endobj_inside_an_object_does_not_cut_its_copy)
{
    const std::string content = "% endobj\n0 0 1 rg 10 10 100 100 re f\n";
    const std::map<int64_t, std::string> objects{
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Vexa (a note: endobj follows) /Contents 4 0 R >> % endobj of the page"},
        {4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream"},
        {5, "<< /Vexa (endobj) /Kept true >>"},
    };
    vexa_test::temp_dir dir;
    const fs::path input = dir / "notes.pdf";
    write_bytes(input, reader_test::xref_stream_file(objects, {1, 2}));
    ASSERT_EQ(vexa_test::run_command({"qpdf", "--check", input.string()}).exit_code, 0);

    analyzer a;
    a.intake(input);
    ASSERT_TRUE(a.fields.std_pdf_visible);
    EXPECT_EQ(a.create_standard_pdf(), std::vector<std::string>{"Standard version notes_std.pdf creaed."});
    const fs::path output = dir / "notes_std.pdf";
    const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    const std::string bytes = vexa_test::read_file(output);
    for (const int64_t n : {3, 4, 5}) {
        const std::string whole = std::to_string(n) + " 0 obj\n" + objects.at(n) + "\nendobj\r";
        EXPECT_NE(bytes.find(whole), std::string::npos) << n;
    }
    const auto before = render(input, dir.path(), "in");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_TRUE(before == render(output, dir.path(), "out"));
}
