// A page tree whose count claims far more pages than the file holds: the renderer counts
// no more pages than the file has objects, so that what walks the pages by number (PDF
// TO JPEG's page list, its size check) stays within the file, and PDF TO JPEG tells the
// first page it cannot read instead of listing billions of page numbers.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_support.h"
#include "engine/render.h"
#include "pagetools/pdf_jpeg/pdf_jpeg_writer.h"

namespace {

namespace fs = std::filesystem;

// One page of 200 x 200 points whose page tree says `count` pages (`count` written as it
// is, so that it may be longer than any integer).
std::string one_page_claiming(const std::string& count)
{
    return vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count " + count + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length 27 >>\nstream\n0 0 1 rg 20 20 160 160 re f\nendstream",
    });
}

struct claiming_file {
    const char* what;
    std::string bytes;      // empty: the committed fixture `fixture`
    const char* fixture;
    int most_objects;       // the objects the file has at the most
    const char* first_lost; // the page PDF TO JPEG reports as unreadable, taking the odd pages
};

const std::vector<claiming_file>& files()
{
    static const std::vector<claiming_file> table = {
        {"two billion pages claimed", one_page_claiming("2000000000"), nullptr, 4, "page 3 cannot be read"},
        {"a count beyond any integer", one_page_claiming("99999999999999999999"), nullptr, 4,
         "page 3 cannot be read"},
        {"long digits everywhere", {}, "pdf_reader/damaged/long_digits.pdf", 4, "page 3 cannot be read"},
    };
    return table;
}

TEST(PageTreeCount, ARendererCountsNoMorePagesThanTheFileHasObjects)
{
    vexa_test::temp_dir dir;
    for (const claiming_file& f : files()) {
        SCOPED_TRACE(f.what);
        fs::path file = dir.path() / "claims.pdf";
        if (f.fixture) {
            file = vexa_test::test_data(f.fixture);
        } else {
            QFile out(QString::fromStdString(file.string()));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.bytes.data(), static_cast<qint64>(f.bytes.size()));
        }
        engine::page_renderer reader;
        ASSERT_TRUE(reader.open(file)) << reader.last_error();
        EXPECT_GE(reader.page_count(), 1);
        EXPECT_LE(reader.page_count(), f.most_objects);
        // The page that is there is read as it is.
        if (!f.fixture) {
            const auto size = reader.page_size(1);
            ASSERT_TRUE(size);
            EXPECT_DOUBLE_EQ(size->width, 200);
        }
    }
}

TEST(PageTreeCount, PdfToJpegOfTheOddPagesTellsTheFirstPageItCannotRead)
{
    for (const claiming_file& f : files()) {
        SCOPED_TRACE(f.what);
        vexa_test::temp_dir dir;
        const fs::path file = dir.path() / "claims.pdf";
        if (f.fixture) {
            fs::copy_file(vexa_test::test_data(f.fixture), file);
        } else {
            QFile out(QString::fromStdString(file.string()));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.bytes.data(), static_cast<qint64>(f.bytes.size()));
        }
        // Run only with a bounded count: an unbounded one lists every odd number up to it.
        {
            engine::page_renderer reader;
            ASSERT_TRUE(reader.open(file));
            ASSERT_LE(reader.page_count(), f.most_objects);
        }
        pagetools::pdf_jpeg_settings s;
        s.pg_no = "Odd";
        s.jpeg_res = 20;
        const QString input = QString::fromStdString(file.string());
        const auto result = pagetools::write_page_jpegs(s, input, {}, {});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, QStringLiteral("Unable to open claims.pdf: ") + f.first_lost + ".")
            << result.error.toStdString();
        EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"claims.pdf"});
    }
}

} // namespace
