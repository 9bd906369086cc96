// Streams that hold nothing (a page with nothing drawn, the form of an input page without
// content, an input's empty content stream or form) are written without a filter, by every
// way the engine writes a file; what holds something is still compressed.
#include "common/test_support.h"
#include "engine/pdf_engine.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Page 1 without content, page 2 with an empty content stream, page 3 drawn and placing an
// empty form.
std::string input_pdf()
{
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    return vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 300] >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources << /XObject << /E 8 0 R >> >> >>",
        stream("", ""),
        stream("", "0 0 1 rg 10 10 50 50 re f /E Do"),
        stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", ""),
    });
}

struct writing {
    const char* name;
    std::function<void(engine::pdf_engine&, const fs::path& input)> make;
    bool streamed = false;
};

void PrintTo(const writing& w, std::ostream* os)
{
    *os << w.name;
}

class empty_streams_written : public ::testing::TestWithParam<writing> {};

} // namespace

TEST_P(empty_streams_written, AreWrittenWithoutAFilter)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "in.pdf";
    {
        QFile f(QString::fromStdString(input.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(input_pdf()));
    }
    const fs::path out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    if (GetParam().streamed)
        ASSERT_TRUE(pdf.write_pages_as_they_finish()) << pdf.last_error();
    ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
    GetParam().make(pdf, input);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    const auto check = vexa_test::run_command({"qpdf", "--check", out.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_EQ(vexa_test::empty_filtered_streams(out), "");
    const auto drawn = vexa_test::run_command({"mutool", "draw", "-r", "9", "-o", "/dev/null", out.string()});
    EXPECT_EQ(drawn.output.find("flate"), std::string::npos) << drawn.output;
    // What holds something is compressed as before.
    EXPECT_EQ(vexa_test::read_file(out).find(" re f"), std::string::npos);
}

namespace {

// Each input page placed on a page of its own, then a page with a square drawn.
void place_each(engine::pdf_engine& pdf, const fs::path&)
{
    for (int page = 1; page <= 3; ++page) {
        pdf.append_page();
        pdf.place_template(pdf.import_page(page), 0, 0, 200, 300);
    }
    pdf.append_page();
    pdf.rectangle(10, 10, 50, 50, engine::paint::fill);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    engine, empty_streams_written,
    ::testing::Values(
        writing{"nothing_drawn",
                [](engine::pdf_engine& pdf, const fs::path&) {
                    pdf.append_page();
                    pdf.append_page();
                    pdf.rectangle(10, 10, 50, 50, engine::paint::fill);
                    pdf.append_page();
                }},
        // Saved while the page was still empty, drawn on afterwards: compressed after all.
        writing{"drawn_after_a_save",
                [](engine::pdf_engine& pdf, const fs::path&) {
                    pdf.append_page();
                    std::string bytes;
                    ASSERT_TRUE(pdf.save_to_memory(bytes));
                    pdf.rectangle(10, 10, 50, 50, engine::paint::fill);
                }},
        writing{"placed_pages", place_each},
        writing{"placed_pages_streamed", place_each, true},
        writing{"copied_pages", [](engine::pdf_engine& pdf, const fs::path&) { pdf.import_file_pages(); }},
        writing{"own_document", [](engine::pdf_engine& pdf, const fs::path&) {
                    ASSERT_TRUE(pdf.adopt_import_file());
                    pdf.import_file_pages();
                }},
        writing{"background_compression",
                [](engine::pdf_engine& pdf, const fs::path&) {
                    pdf.compress_pages_in_background();
                    for (int i = 0; i < 6; ++i) {
                        pdf.append_page();
                        if (i % 2)
                            pdf.rectangle(10, 10, 50, 50, engine::paint::fill);
                    }
                }}),
    [](const ::testing::TestParamInfo<writing>& info) { return std::string(info.param.name); });
