// The read-back check of a written file: damaged files fail it whichever way they were
// written, and a file of very many objects is checked without holding a table of them.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine/written_file_check.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::detail::written_file_check;

// A file written by hand with a classic cross-reference table: the catalog (1), the page
// tree (2), `pages` pages, an array for each page, then `others` small objects. `kids` are the
// page tree's kids as written (empty: the pages), `count` its /Count (-1: the pages').
struct hand_file {
    int pages = 3;
    int others = 0;
    std::vector<std::string> kids;
    int count = -1;
};

fs::path write_hand_file(const fs::path& file, const hand_file& h)
{
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> at;
    const auto object = [&](const std::string& body) {
        at.push_back(out.size());
        out += std::to_string(at.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    if (h.kids.empty())
        for (int p = 0; p < h.pages; ++p)
            kids += std::to_string(3 + p) + " 0 R ";
    for (const std::string& kid : h.kids)
        kids += kid + " ";
    object("<< /Type /Pages /Count " + std::to_string(h.count < 0 ? h.pages : h.count) + " /Kids [" + kids + "] >>");
    // Each page's resources name an array of its share of the other objects (so that a
    // writer keeps them all).
    const int first_array = 3 + h.pages, first_other = first_array + h.pages;
    for (int p = 0; p < h.pages; ++p)
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Others " +
               std::to_string(first_array + p) + " 0 R >> >>");
    for (int p = 0; p < h.pages; ++p) {
        std::string refs;
        for (int o = p; o < h.others; o += h.pages)
            refs += std::to_string(first_other + o) + " 0 R ";
        object("[" + refs + "]");
    }
    for (int o = 0; o < h.others; ++o)
        object("(" + std::to_string(o) + ")");
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(at.size() + 1) + "\n0000000000 65535 f \n";
    char row[32];
    for (std::size_t offset : at) {
        std::snprintf(row, sizeof row, "%010zu 00000 n \n", offset);
        out += row;
    }
    out += "trailer\n<< /Size " + std::to_string(at.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(file, std::ios::binary) << out;
    return file;
}

// The file written again by qpdf with its objects in object streams and a cross-reference
// stream.
void into_object_streams(const fs::path& file)
{
    const std::string streams = file.string() + ".streams";
    {
        QPDF pdf;
        pdf.processFile(file.string().c_str());
        QPDFWriter w(pdf, streams.c_str());
        w.setObjectStreamMode(qpdf_o_generate);
        w.write();
    }
    fs::rename(streams, file);
}

// An output of the engine: three pages drawn, written at the end or as they finish.
fs::path write_engine_file(const fs::path& file, bool as_they_finish)
{
    engine::pdf_engine pdf;
    EXPECT_TRUE(pdf.create_document(file));
    if (as_they_finish)
        EXPECT_TRUE(pdf.write_pages_as_they_finish());
    for (int page = 0; page < 3; ++page) {
        pdf.append_page();
        pdf.rectangle(10, 10, 50 + page, 50, engine::paint::fill);
    }
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return file;
}

void replace_last(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string bytes = vexa_test::read_file(file);
    const auto at = bytes.rfind(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << bytes;
}

void cut(const fs::path& file, std::uintmax_t bytes)
{
    fs::resize_file(file, fs::file_size(file) - bytes);
}

// startxref moved by `by` bytes.
void move_startxref(const fs::path& file, long by)
{
    std::string bytes = vexa_test::read_file(file);
    const auto at = bytes.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    const long offset = std::stol(bytes.substr(at + 10));
    bytes.replace(at, std::string::npos, "startxref\n" + std::to_string(offset + by) + "\n%%EOF\n");
    std::ofstream(file, std::ios::binary) << bytes;
}

// Each way a written file can be damaged, on each way the engine writes a file: the check
// refuses it, with its reason, and read_back_page_count gives -1.
TEST(EngineReadBack, ADamagedWrittenFileFailsTheCheck)
{
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"cut in half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"its last bytes cut (no %%EOF)", [](const fs::path& f) { cut(f, 3); }},
        {"startxref points nowhere", [](const fs::path& f) { move_startxref(f, 7); }},
        {"startxref beyond the file", [](const fs::path& f) { move_startxref(f, 1 << 30); }},
        {"no PDF header", [](const fs::path& f) { replace_last(f, "%PDF-", "%XYZ-"); }},
        {"missing", [](const fs::path& f) { fs::remove(f); }},
    };
    for (const bool as_they_finish : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (as_they_finish ? ", written as pages finish" : ", written at the end"));
            vexa_test::temp_dir dir;
            const fs::path file = write_engine_file(dir / "out.pdf", as_they_finish);
            {
                const written_file_check clean = engine::detail::check_written_file(file);
                ASSERT_EQ(clean.how, written_file_check::verdict::counted) << clean.reason;
                EXPECT_EQ(clean.pages, 3);
            }
            c.damage(file);
            const written_file_check check = engine::detail::check_written_file(file);
            EXPECT_EQ(check.how, written_file_check::verdict::unsound);
            EXPECT_FALSE(check.reason.empty());
            engine::pdf_engine pdf;
            EXPECT_EQ(pdf.read_back_page_count(file), -1);
            EXPECT_NE(pdf.last_error().find("read_back_page_count"), std::string::npos) << pdf.last_error();
        }
    }
}

// Damage in the cross-reference table and the page tree, small files (qpdf reads them too)
// and files of more objects than qpdf is asked to read, in a classic table and in a stream.
TEST(EngineReadBack, ADamagedCrossReferenceOrPageTreeFailsTheCheck)
{
    const struct {
        const char* name;
        hand_file shape;
        std::function<void(const fs::path&)> damage;
        int pages;         // what read_back_page_count gives
        bool streams_too;  // the damage made on the file in object streams as well
    } cases[] = {
        {"as written", {}, {}, 3, true},
        {"a row of the table damaged", {}, [](const fs::path& f) { replace_last(f, "00000 n \n", "0000x n \n"); }, -1, false},
        {"the table's rows cut short", {}, [](const fs::path& f) { replace_last(f, " 00000 n \ntrailer", "trailer"); }, -1, false},
        {"an object placed where it is not",
         {},
         [](const fs::path& f) { replace_last(f, "0000000009 00000 n", "0000000010 00000 n"); },
         -1,
         false},
        {"a page the file does not have", {3, 0, {"3 0 R", "4 0 R", "999999 0 R"}}, {}, -1, false},
        {"a page named under another generation", {3, 0, {"3 0 R", "4 0 R", "5 1 R"}}, {}, -1, false},
        {"fewer kids than pages written", {3, 0, {"3 0 R", "4 0 R"}, 2}, {}, 2, true},
        {"no catalog", {}, [](const fs::path& f) { replace_last(f, "/Root", "/Raat"); }, -1, true},
        {"its last bytes cut (no %%EOF)", {}, [](const fs::path& f) { cut(f, 3); }, -1, true},
    };
    for (const int others : {0, 120000}) {
        for (const bool streams : {false, true}) {
            for (const auto& c : cases) {
                if (streams && !c.streams_too)
                    continue;
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(others) + " other objects" +
                             (streams ? ", in object streams" : ""));
                vexa_test::temp_dir dir;
                hand_file shape = c.shape;
                shape.others = others;
                const fs::path file = write_hand_file(dir / "in.pdf", shape);
                if (streams)
                    into_object_streams(file);
                if (c.damage)
                    c.damage(file);
                engine::pdf_engine pdf;
                EXPECT_EQ(pdf.read_back_page_count(file), c.pages) << pdf.last_error();
                const written_file_check check = engine::detail::check_written_file(file);
                EXPECT_EQ(check.how, c.pages < 0 ? written_file_check::verdict::unsound : written_file_check::verdict::counted)
                    << check.reason;
                if (c.pages >= 0) {
                    EXPECT_EQ(check.pages, c.pages);
                }
            }
        }
    }
}

// The check of a file of many objects holds what it reads at a time, not a table of them:
// ten times the objects, the same bytes held (within 64 KiB), under 1 MiB.
TEST(EngineReadBack, TheCheckOfAFileOfManyObjectsHoldsNoTableOfThem)
{
    vexa_test::temp_dir dir;
    std::size_t held[2] = {};
    const int others[2] = {30000, 300000};
    for (const bool streams : {false, true}) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::to_string(others[i]) + " objects" + (streams ? ", in object streams" : ""));
            const fs::path file = write_hand_file(dir / "many.pdf", {1000, others[i], {}, -1});
            if (streams)
                into_object_streams(file);
            const written_file_check check = engine::detail::check_written_file(file);
            ASSERT_EQ(check.how, written_file_check::verdict::counted) << check.reason;
            EXPECT_EQ(check.pages, 1000);
            EXPECT_GE(check.objects, others[i] + 2002);
            held[i] = check.most_held;
            EXPECT_LT(held[i], std::size_t{1} << 20) << "bytes held at once";
            engine::pdf_engine pdf;
            EXPECT_EQ(pdf.read_back_page_count(file), 1000) << pdf.last_error();
        }
        EXPECT_LT(held[1], held[0] + (std::size_t{64} << 10)) << "the bytes held grew with the objects";
    }
}

} // namespace
