// The page tools that keep their input's pages (rotate, select, reverse, delete, odd and
// even, blanks) write them from the input's own document: their outputs are the outputs
// the copied pages give (a file with form fields is still copied), and the input file
// stays as it was.
#include "page_tool_fixtures.h"

#include "pagetools/blank/blank_writer.h"
#include "pagetools/page/page_writer.h"
#include "pagetools/rotate/rotate_writer.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <functional>

namespace {

using pagetools_test::make_pdf;
using pagetools_test::page_spec;

QByteArray bytes_of(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of `from` with a hidden text field on its first page: a file with form fields.
QString with_form_field(const QString& from, const QString& to)
{
    const std::string in = from.toStdString(), out = to.toStdString();
    QPDF pdf;
    pdf.processFile(in.c_str());
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    QPDFObjectHandle field = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /F 2 /Rect [0 0 10 10] >>"));
    field.replaceKey("/P", page);
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({field}));
    QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
    form.replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
    pdf.getRoot().replaceKey("/AcroForm", form);
    QPDFWriter w(pdf, out.c_str());
    w.write();
    return to;
}

} // namespace

TEST(PagesInPlace, OutputsAreThoseOfCopiedPagesAndTheInputStaysAsItWas)
{
    vexa_test::temp_dir dir;
    const auto path = [&](const char* name) { return QString::fromStdString((dir / name).string()); };
    // Pages of different sizes and turns, so order, turn and size all show.
    const QString plain = make_pdf(path("plain.pdf"), {page_spec{200, 300}, page_spec{300, 200, 90},
                                                       page_spec{250, 250, 180}, page_spec{150, 400}});
    const QString form = with_form_field(plain, path("form.pdf"));
    engine::pdf_engine pdf;
    using writer = std::function<toolkit::write_result(const QString& input)>;
    const struct {
        const char* tool;
        writer write;
        int pages;
    } rows[] = {
        {"rotate", [&](const QString& in) { return pagetools::write_rotated({}, pdf, in); }, 4},
        {"select", [&](const QString& in) { return pagetools::write_selected({.ex_pages = "3,1,3"}, pdf, in); }, 3},
        {"reverse", [&](const QString& in) { return pagetools::write_reversed(pdf, in); }, 4},
        {"delete", [&](const QString& in) { return pagetools::write_deleted({.ex_pages = "2"}, pdf, in); }, 3},
        {"even", [&](const QString& in) { return pagetools::write_even_pages(pdf, in); }, 2},
        {"blanks",
         [&](const QString& in) { return pagetools::write_blank_pages({.fblanks = 1, .lblanks = 2}, pdf, in); },
         7},
    };
    const QByteArray plain_bytes = bytes_of(plain);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        const toolkit::write_result own = row.write(plain);
        ASSERT_TRUE(own.ok) << own.error.toStdString();
        const QString own_file = path("own.pdf");
        QFile::remove(own_file);
        ASSERT_TRUE(QFile::rename(own.output, own_file));
        const toolkit::write_result copied = row.write(form);
        ASSERT_TRUE(copied.ok) << copied.error.toStdString();
        EXPECT_EQ(bytes_of(plain), plain_bytes) << "the input file is not touched";
        EXPECT_TRUE(pagetools_test::qpdf_clean(own_file));
        const auto a = pagetools_test::read_pages(own_file), b = pagetools_test::read_pages(copied.output);
        ASSERT_EQ(int(a.size()), row.pages);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            EXPECT_EQ(a[i].media_width, b[i].media_width);
            EXPECT_EQ(a[i].media_height, b[i].media_height);
            EXPECT_EQ(a[i].rotate, b[i].rotate);
            const QImage shown = pagetools_test::render(own_file, int(i) + 1);
            ASSERT_FALSE(shown.isNull());
            EXPECT_EQ(shown, pagetools_test::render(copied.output, int(i) + 1));
        }
        EXPECT_FALSE(pdf.has_document());
        EXPECT_EQ(pdf.current_import_file(), -1);
    }
}
