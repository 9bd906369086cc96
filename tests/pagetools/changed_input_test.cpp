// An input that is written over in place while a page tool runs (a file re-saved over a
// share as the tool reads it): the pages the tool has still to copy are no longer where the
// file said they were. No page is written without its content.
#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "pagetools/blank/blank_writer.h"
#include "pagetools/opacity/opacity_writer.h"
#include "pagetools/rotate/rotate_writer.h"
#include "pagetools/scale/scale_writer.h"
#include "toolkit/reporter.h"

namespace {

namespace fs = std::filesystem;

std::string flate(const std::string& text)
{
    return qCompress(QByteArray::fromStdString(text)).mid(4).toStdString();
}

// `count` A4 pages, each drawing a blue square from a compressed stream of its own, after
// comment lines that make the stream some 14 KB long when `padded`.
std::string squares(int count, bool padded)
{
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int k = 0; k < count; ++k)
        kids += std::to_string(3 + 2 * k) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    const std::string data = flate((padded ? vexa_test::digit_comments(1000) : "") + "0 0 1 rg 100 100 300 400 re f\n");
    for (int k = 0; k < count; ++k) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(4 + 2 * k) +
                          " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data +
                          "\nendstream");
    }
    return vexa_test::classic_pdf(objects);
}

void put(const fs::path& path, const std::string& bytes, bool in_place)
{
    QFile f(QString::fromStdString(path.string()));
    ASSERT_TRUE(f.open(in_place ? QIODevice::ReadWrite | QIODevice::Truncate : QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(bytes));
}

struct tool_case {
    const char* name;
    const char* told; // how the run fails
    std::function<toolkit::write_result(engine::pdf_engine&, const QString&, const toolkit::reporter&)> write;
};

void PrintTo(const tool_case& c, std::ostream* out)
{
    *out << c.name;
}

const tool_case tools[] = {
    {"opacity", "Unable to open pages.pdf: it is not a readable PDF file (the content of page 2 could not be read: "
                "the file was changed or cut short while it was read).",
     [](engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report) {
         return pagetools::write_opacity({.stroke_opacity_value = 50, .fill_opacity_value = 50}, pdf, input, report);
     }},
    {"blanks", "Unable to open pages.pdf: it is not a readable PDF file (the content of page 3 could not be read: "
                "the file was changed or cut short while it was read).",
     [](engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report) {
         return pagetools::write_blank_pages({.ablanks = 1, .pg_after = "1"}, pdf, input, report);
     }},
    {"scale", "Unable to open pages.pdf: it is not a readable PDF file (the content of page 2 could not be read: "
                "the file was changed or cut short while it was read).",
     [](engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report) {
         pagetools::scale_settings s;
         s.pdf_in = input;
         s.s_width = 300;
         return toolkit::write_result(pagetools::write_scale(s, pdf, report));
     }},
    {"rotate", "Unable to open pages.pdf: it is not a readable PDF file (the content of page 2 could not be read: "
                "the file was changed or cut short while it was read).",
     [](engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report) {
         return pagetools::write_rotated({}, pdf, input, report);
     }},
};

class ChangedInput : public ::testing::TestWithParam<tool_case> {
protected:
    vexa_test::temp_dir dir_;
};

TEST_P(ChangedInput, APageWhoseContentIsGoneFailsTheRun)
{
    const fs::path input = dir_.path() / "pages.pdf";
    const std::string before = squares(12, true);
    put(input, before, false);
    bool changed = false;
    toolkit::reporter report;
    // Once the input is open and its pages are being copied, the file is written over in
    // place, and so far only as far as its first page (a re-save over the one being read).
    report.progress = [&](qint64, qint64, bool) {
        if (!changed) {
            changed = true;
            put(input, before.substr(0, before.find("5 0 obj")), true);
        }
    };
    engine::pdf_engine pdf;
    const toolkit::write_result r = GetParam().write(pdf, QString::fromStdString(input.string()), report);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(r.ok);
    // The first page the file no longer holds is named; no output is left.
    EXPECT_TRUE(r.error.startsWith(GetParam().told)) << r.error.toStdString();
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().filename(), "pages.pdf") << r.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tools, ChangedInput, ::testing::ValuesIn(tools),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

} // namespace
