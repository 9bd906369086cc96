// Damaged files: each fixture under tests/data/pdf_reader/damaged/ targets one
// place where a careless reader would loop, recurse, read out of range or
// allocate without bound. Every command must end with a clear message or a
// partial result.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "pdfreader/analyzer.h"
#include "pdfreader/rewrite.h"
#include "reader_fixture.h"
#include "../../fuzz/exercise.h"

using namespace pdf_reader;

namespace {

bool contains(const messages& m, const std::string& text)
{
    for (const auto& s : m)
        if (s.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(reader_damaged, every_fixture_ends_with_a_clear_result)
{
    struct damaged_case {
        std::string file;
        std::string analysis_message; // empty: the analysis succeeds without one
        int pages;                    // pages found, -1: not checked
    };
    const damaged_case cases[] = {
        {"prev_cycle.pdf", "", 3},
        {"count_too_big.pdf", "", 3},
        {"no_trailer.pdf", "Root Object not found. Aborting.", -1},
        {"no_startxref.pdf", "Not a standard PDF file.", -1},
        {"startxref_past_end.pdf", "Not a standard PDF file.", -1},
        {"prev_past_end.pdf", "", 3},
        {"long_digits.pdf", "9223372036854775807 Object not found", 2},
        {"truncated.pdf", "Not a standard PDF file.", -1},
        {"obj_no_endobj.pdf", "Root Object not found. Aborting.", -1},
        {"kids_cycle.pdf", "", 2}, // page 4 stands in two Kids lists
        {"kids_dag.pdf", "", 2},   // every node expanded once
        {"parent_cycle.pdf", "", 1},
        {"dangling.pdf", "Objects not found: 200, 201, 202, 203, 204, 205, 206, 207, 208, 209 and 190 more", 201},
        {"labels_bomb.pdf", "", 1},
        {"scan_obj_no_endobj.pdf", "Not a standard PDF file.", -1},
        {"w_zero.pdf", "Not a standard PDF file.", -1},
        {"index_huge.pdf", "", 1},
        {"rows_beyond_index.pdf", "", 1},
        {"type_above_2.pdf", "", 1},
        {"w_wide.pdf", "Not a standard PDF file.", -1},
        {"bad_predictor_row.pdf", "Error in Row 5", 1},
        {"xref_stream_prev_cycle.pdf", "", 1},
        {"xref_stream_encrypted.pdf", "This is an encrypted file.", -1},
        {"xref_stream_to_classic.pdf", "Not a standard PDF file.", -1},
        {"huge_object_number.pdf", "", 1},
        {"objstm_bad.pdf", "", 1},
        {"objstm_zlib_bomb.pdf", "A stream of this file decodes to more data than the reader takes; it was cut.", 1},
    };
    std::size_t listed = 0;
    for (const auto& e : std::filesystem::directory_iterator(vexa_test::test_data("pdf_reader/damaged")))
        listed += e.path().extension() == ".pdf";
    EXPECT_EQ(listed, std::size(cases)) << "every damaged fixture has a row here";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto started = std::chrono::steady_clock::now();
        analyzer a;
        const messages intake = a.intake(vexa_test::test_data("pdf_reader/damaged/" + c.file));
        if (c.analysis_message.empty()) {
            EXPECT_TRUE(intake.empty()) << (intake.empty() ? "" : intake[0]);
        } else {
            EXPECT_TRUE(contains(intake, c.analysis_message)) << (intake.empty() ? "(none)" : intake[0]);
        }
        if (c.pages >= 0) {
            EXPECT_EQ(a.doc.pages.size(), static_cast<std::size_t>(c.pages));
        }
        EXPECT_LE(intake.size(), 3u);
        reader_exercise::run_every_command(a);
        // A generous guard only: the bounded algorithms take milliseconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    }
}

TEST(reader_damaged, hundred_thousand_objects_are_indexed)
{
    std::map<int64_t, std::string> objects{{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                           {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                                           {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"}};
    for (int64_t n = 4; n < 100000; ++n)
        objects[n] = "null";
    const auto a = reader_test::analysed(reader_test::classic_file(objects));
    EXPECT_EQ(a->doc.object_nos.size(), 100000u);
    std::string error;
    EXPECT_FALSE(standard_pdf_bytes(a->doc, &error).empty());
}

TEST(reader_damaged, reads_and_searches_clamp_their_ranges)
{
    analyzer a;
    a.fields.set_pos = "5";
    EXPECT_TRUE(a.do_read().empty()); // no file yet: empty bytes
    EXPECT_EQ(a.fields.content, "");
    a.doc.set_bytes("%PDF-1.4\n1 0 obj 5 endobj");
    a.fields.set_pos = "-5";
    a.fields.nchar = "1000000000000";
    a.do_read();
    EXPECT_EQ(a.fields.content, a.doc.mb);
    a.fields.search = "";
    EXPECT_TRUE(a.all().empty());
    EXPECT_TRUE(a.fields.objects_list.rows.empty());

    // Lists stop at the entry ceiling with a message.
    limits small;
    small.max_entries = 3;
    analyzer capped(small);
    capped.doc.set_bytes("1 0 obj 2 0 obj 3 0 obj 4 0 obj endobj");
    capped.fields.search = "obj";
    EXPECT_EQ(capped.all(), messages{"Only the first 3 rows are listed."});
    EXPECT_EQ(capped.fields.objects_list.rows.size(), 3u);
    a.first();
    EXPECT_EQ(a.fields.set_pos, "-1");
    a.fields.search = "obj";
    a.fields.set_pos = "-1";
    a.prev();
    EXPECT_EQ(a.fields.set_pos, "-1");
    a.fields.set_pos = "999999999999999999999";
    a.prev();
    EXPECT_EQ(a.fields.set_pos, "13");
    EXPECT_EQ(a.analyze(), messages{"Not a standard PDF file."});
}

TEST(reader_damaged, many_pages_under_a_deep_chain)
{
    // 3000 nodes in a chain, the last holding 3000 pages: each page climbs
    // the chain for four keys, which the walk answers once per node.
    std::map<int64_t, std::string> objects{{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    const int64_t depth = 3000;
    for (int64_t n = 2; n < 2 + depth; ++n) {
        const std::string parent = n == 2 ? "" : " /Parent " + std::to_string(n - 1) + " 0 R";
        std::string kids = n + 1 < 2 + depth ? std::to_string(n + 1) + " 0 R" : "";
        if (kids.empty())
            for (int64_t p = 0; p < 3000; ++p)
                kids += std::to_string(10000 + p) + " 0 R ";
        objects[n] = "<< /Type /Pages /Kids [" + kids + "]" + parent + (n == 2 ? " /MediaBox [0 0 612 792]" : "") +
                     " >>";
    }
    for (int64_t p = 0; p < 3000; ++p)
        objects[10000 + p] = "<< /Type /Page /Parent " + std::to_string(1 + depth) + " 0 R >>";
    messages m;
    const auto a = reader_test::analysed(reader_test::classic_file(objects), &m);
    EXPECT_TRUE(m.empty()) << (m.empty() ? "" : m[0]);
    EXPECT_EQ(a->doc.pages.size(), 3000u);
    EXPECT_EQ(a->fields.display, "Page size : 215.90 x 279.40 mm     Pages : 3000");
}

TEST(reader_damaged, a_page_tree_twenty_thousand_levels_deep)
{
    // The two pages at the foot of the chain take the crop box of its third node (575 x
    // 822 points); every command of the window reads the file without running out of stack.
    messages m;
    const auto a = reader_test::analysed(vexa_test::deep_page_tree(20000), &m);
    EXPECT_TRUE(m.empty()) << (m.empty() ? "" : m[0]);
    EXPECT_EQ(a->doc.pages.size(), 2u);
    EXPECT_EQ(a->fields.display, "Page size : 202.85 x 289.98 mm     Pages : 2");
    const messages all = reader_exercise::run_every_command(*a);
    EXPECT_EQ(a->doc.pages.size(), 2u);
}

TEST(reader_damaged, each_fixture_in_its_own_process_stays_within_512_mb)
{
    // Every command over every damaged fixture, one child process each, so that the memory
    // its work takes can be read; the sanitizers' own overhead counts. A forked child
    // starts with what the test program already holds resident (more when earlier tests
    // ran in the same process), so what counts is how far its peak rises above that.
    for (const auto& entry : std::filesystem::directory_iterator(vexa_test::test_data("pdf_reader/damaged"))) {
        SCOPED_TRACE(entry.path().filename().string());
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            const long at_start = vexa_test::status_kib("VmRSS");
            analyzer a;
            a.intake(entry.path());
            reader_exercise::run_every_command(a);
            const long kib[2] = {at_start, vexa_test::status_kib("VmHWM")};
            const bool told = write(report[1], kib, sizeof kib) == static_cast<ssize_t>(sizeof kib);
            _exit(told ? 0 : 1);
        }
        close(report[1]);
        long kib[2] = {-1, -1};
        const bool read_back = read(report[0], kib, sizeof kib) == static_cast<ssize_t>(sizeof kib);
        close(report[0]);
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(read_back && kib[0] >= 0 && kib[1] >= 0);
        EXPECT_LT(kib[1] - kib[0], 512 * 1024);                         // kilobytes
        EXPECT_LT(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec, 20); // a generous guard only
    }
}
