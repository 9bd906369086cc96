// The check of the content an output copies of its input's pages judges each stream as
// qpdf reads it, whatever lies between its data and its end (white space, a comment), on a
// page of the input's own document and on a page copied into a new one, and a page copied
// twice: damaged content is refused with its page named and nothing is written; sound
// content is written.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine/zlib_codec.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string drawing = "0 0 1 rg 100 100 300 400 re f\n";
const std::string not_zlib = "these bytes are not zlib data at all";

// Three pages; the second's content is `data` under Flate, followed by `between` before
// its end.
std::string three_pages(const std::string& data, const std::string& between)
{
    const std::string good = engine::zlib_codec::compress(drawing).data;
    const auto stream = [](const std::string& bytes, const std::string& after) {
        return "<< /Length " + std::to_string(bytes.size()) + " /Filter /FlateDecode >>\nstream\n" + bytes + after +
               "\nendstream";
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
    for (int k = 0; k < 3; ++k)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(6 + k) +
                          " 0 R >>");
    objects.push_back(stream(good, ""));
    objects.push_back(stream(data, between));
    objects.push_back(stream(good, ""));
    return vexa_test::classic_pdf(objects);
}

TEST(EngineContentCheck, AStreamIsJudgedAsQpdfReadsItWhateverComesBeforeItsEnd)
{
    vexa_test::temp_dir dir;
    const std::string good = engine::zlib_codec::compress(drawing).data;
    struct input_case {
        const char* name;
        std::string data;
        std::string between; // after the data, before the end of the stream
        bool damaged;
    };
    const std::string spaces(64, ' ');
    const std::string comment = "\n% the end follows";
    const std::vector<input_case> cases = {
        {"damaged", not_zlib, "", true},
        {"damaged, many spaces", not_zlib, spaces, true},
        {"damaged, a comment", not_zlib, comment, true},
        {"sound", good, "", false},
        {"sound, many spaces", good, spaces, false},
        {"sound, a comment", good, comment, false},
    };
    for (const input_case& c : cases) {
        const fs::path input = dir.path() / "in.pdf";
        const fs::path output = dir.path() / "out.pdf";
        fs::remove(output);
        std::ofstream(input, std::ios::binary)
            << three_pages(c.data, c.between);
        for (const bool adopt : {true, false}) {
            engine::pdf_engine pdf;
            ASSERT_GE(pdf.open_import_file(input), 0) << c.name << ": " << pdf.last_error();
            ASSERT_TRUE(pdf.create_document(output)) << c.name;
            if (adopt)
                pdf.adopt_import_file();
            ASSERT_EQ(pdf.import_file_pages(1), 3) << c.name << ": " << pdf.last_error();
            // The second page twice over: its stream is judged once.
            ASSERT_GE(pdf.import_file_page(2), 0) << c.name << ": " << pdf.last_error();
            const bool written = pdf.close_document();
            if (c.damaged) {
                EXPECT_FALSE(written) << c.name << ", adopted " << adopt;
                EXPECT_TRUE(pdf.refused_damaged_input()) << c.name << ", adopted " << adopt;
                EXPECT_NE(pdf.last_error().find("the content of page 2 is damaged"), std::string::npos)
                    << c.name << ", adopted " << adopt << ": " << pdf.last_error();
                EXPECT_FALSE(fs::exists(output)) << c.name << ", adopted " << adopt;
            } else {
                EXPECT_TRUE(written) << c.name << ", adopted " << adopt << ": " << pdf.last_error();
                EXPECT_TRUE(engine_test::qpdf_check(output).ok) << c.name << ", adopted " << adopt;
                EXPECT_EQ(pdf.read_back_page_count(output), 4) << c.name << ", adopted " << adopt;
            }
            pdf.free_document();
        }
    }
}

// Pages whose content the check read while they were taken, and whose input is then cut
// short in place (a file re-saved over the one being read): the writer, reading the
// content again from the file, would write the pages without it. The output is refused,
// the input named, on a page of the input's own document, a page copied into a new one,
// and a page placed as a form; nothing is written.
TEST(EngineContentCheck, AnInputChangedAfterItsPagesWereTakenIsRefused)
{
    vexa_test::temp_dir dir;
    // Six pages, each drawing its own stream of some 14 KB: more than the reader keeps of
    // the file.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R 9 0 R 11 0 R 13 0 R] /Count 6 >>"};
    const std::string data = engine::zlib_codec::compress(vexa_test::digit_comments(1000) + drawing).data;
    for (int k = 0; k < 6; ++k) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(4 + 2 * k) +
                          " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data +
                          "\nendstream");
    }
    const std::string pdf_bytes = vexa_test::classic_pdf(objects);
    const fs::path input = dir.path() / "in.pdf";
    const fs::path output = dir.path() / "out.pdf";
    enum class taken { adopted, copied, placed };
    for (const taken how : {taken::adopted, taken::copied, taken::placed}) {
        const std::string what = how == taken::adopted ? "adopted" : how == taken::copied ? "copied" : "placed";
        std::ofstream(input, std::ios::binary | std::ios::trunc) << pdf_bytes;
        fs::remove(output);
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
        ASSERT_TRUE(pdf.create_document(output));
        if (how == taken::adopted)
            pdf.adopt_import_file();
        if (how == taken::placed) {
            for (int page = 1; page <= 6; ++page) {
                const engine::template_id t = pdf.import_page(page);
                ASSERT_GE(t, 0) << pdf.last_error();
                pdf.append_page();
                pdf.place_template(t, 0, 0, 595, 842);
                pdf.end_page();
            }
        } else {
            ASSERT_EQ(pdf.import_file_pages(1), 6) << what << ": " << pdf.last_error();
        }
        // Written over in place, and so far only as far as its first page.
        {
            std::ofstream cut(input, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
            cut << pdf_bytes.substr(0, pdf_bytes.find("5 0 obj"));
        }
        EXPECT_FALSE(pdf.close_document()) << what;
        EXPECT_TRUE(pdf.refused_damaged_input()) << what;
        EXPECT_NE(pdf.last_error().find("Unable to open in.pdf: it is not a readable PDF file ("), std::string::npos)
            << what << ": " << pdf.last_error();
        EXPECT_NE(pdf.last_error().find("changed"), std::string::npos) << what << ": " << pdf.last_error();
        EXPECT_FALSE(fs::exists(output)) << what;
        pdf.free_document();
    }
}

} // namespace
