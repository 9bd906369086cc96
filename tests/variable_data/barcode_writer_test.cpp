// The barcode fields: each symbology drawn from a record's text and read back from the
// rendered page (zbarimg, dmtxread); data a symbology cannot hold is logged instead.
#include "run_fixtures.h"

#include "engine/barcode.h"
#include "engine/render.h"

#include <gtest/gtest.h>

using namespace vd_test;

namespace {

const char* bars = "None,0 0 0 1,,100,100,0";

class BarcodeWriter : public ::testing::Test {
protected:
    void SetUp() override { one_page_job(job, dir.path(), 400, 300); }
    // Draws the fields and renders the page at 300 dpi into page.png.
    std::string draw(QList<vd::field_row> fields)
    {
        job.m_var = std::move(fields);
        result = run(job);
        EXPECT_EQ(result.status, "END") << result.message;
        out = result.outcome.outputs.value(0);
        png = dir / "page";
        vexa_test::run_command({"pdftoppm", "-r", "300", "-png", "-singlefile", out.toStdString(), png.string()});
        png += ".png";
        // zbarimg's own complaints go to stderr, which is dropped here.
        return vexa_test::run_command({"sh", "-c", "zbarimg --raw -q \"$0\" 2>/dev/null", png.string()}).output;
    }
    std::string log() const { return vexa_test::read_file(dir / "error.txt"); }

    vexa_test::temp_dir dir;
    vd::run_job job;
    run_result result;
    QString out;
    std::filesystem::path png;
};

// The lowest and highest page y of black ink on page 1, at 144 dpi.
std::pair<double, double> ink_extent(const QString& pdf)
{
    engine::page_renderer r;
    if (!r.open(pdf.toStdString()))
        return {0, 0};
    r.set_colour_management(false);
    const auto pic = r.render(1, 144, engine::pixel_format::cmyk);
    if (!pic)
        return {0, 0};
    int top = -1, bottom = -1;
    for (int y = 0; y < pic->height; ++y)
        for (int x = 0; x < pic->width; ++x)
            if (pic->at(x, y)[3] > 128) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    const double h = pic->height / 2.0;
    return {h - (bottom + 1) / 2.0, h - top / 2.0};
}

struct symbol_case {
    const char* type;
    const char* data;
    const char* height;
    const char* decoded; // what zbarimg reads back (UPC-A as its EAN-13 form)
};

class BarcodeSymbologies : public BarcodeWriter, public ::testing::WithParamInterface<symbol_case> {};

} // namespace

TEST_P(BarcodeSymbologies, DecodesBackToTheRecordText)
{
    const symbol_case& c = GetParam();
    const std::string read =
        draw({row({c.type, "100", "100", "", "0", "200", c.height, c.data, "DejaVu Sans", "8,2,1", bars, ""})});
    EXPECT_EQ(read, std::string(c.decoded) + "\n");
    EXPECT_EQ(log(), "");
}

INSTANTIATE_TEST_SUITE_P(Symbologies, BarcodeSymbologies,
                         ::testing::Values(symbol_case{"Code 128", "ABC-123", "60", "ABC-123"},
                                           symbol_case{"EAN 13", "978020137962", "60", "9780201379624"},
                                           symbol_case{"UPC A", "03600029145", "60", "0036000291452"},
                                           symbol_case{"EAN 13", "9780201379624", "60", "9780201379624"},
                                           symbol_case{"UPC A", "036000291452", "60", "0036000291452"},
                                           symbol_case{"Code 39", "ABC", "60", "ABC"},
                                           symbol_case{"Code i25", "12345", "60", "012345"},
                                           symbol_case{"QR Code", "A|B", "2", "A\nB"},
                                           symbol_case{"qr code", "Zürich €5", "", "Zürich €5"}));

TEST_F(BarcodeWriter, DataMatrixDecodesWithDmtxread)
{
    draw({row({"Data Matrix", "100", "100", "", "0", "100", "0", "HELLO WORLD 123", "", "0", bars, ""})});
    const auto read = vexa_test::run_command({"sh", "-c", "dmtxread -N1 \"$0\" 2>/dev/null", png.string()});
    EXPECT_EQ(read.output, "HELLO WORLD 123");
}

TEST_F(BarcodeWriter, Pdf417KeepsTheSymbolsProportions)
{
    job.m_var = {row({"PDF 417", "100", "100", "", "0", "200", "", "PDF417 TEST", "", "0", bars, ""})};
    result = run(job);
    ASSERT_EQ(result.status, "END");
    const auto sym = engine::barcode::encode(engine::barcode::pdf417, "PDF417 TEST");
    const auto [low, high] = ink_extent(result.outcome.outputs.value(0));
    EXPECT_NEAR(high, 100 + 200 * sym.height / sym.width, 1);
    EXPECT_GE(low, 99);
    EXPECT_EQ(log(), "");
}

TEST_F(BarcodeWriter, InvalidValueIsLoggedAndNothingIsDrawn)
{
    job.data_file = "";
    const std::string read = draw({row({"EAN 13", "100", "100", "", "0", "200", "60", "9780201379625", "", "0", bars, ""}),
                                   row({"Code 128", "100", "200", "", "0", "200", "40", "OK", "", "0", bars, ""})});
    const auto expected = engine::barcode::encode(engine::barcode::ean13, "9780201379625");
    ASSERT_FALSE(expected.ok());
    EXPECT_EQ(log(), "Card 1 Line 1 : " + expected.error_text + "\n");
    EXPECT_EQ(read, "OK\n"); // the run went on to the next field
}

// Digits too few for the symbology would print another symbol (an EAN-8, an add-on alone)
// or one filled up with zeros: the field is logged and not drawn.
TEST_F(BarcodeWriter, AValueOfTheWrongLengthIsLoggedAndNothingIsDrawn)
{
    job.data_file = "";
    const std::string read = draw({row({"EAN 13", "100", "40", "", "0", "200", "40", "12345", "", "0", bars, ""}),
                                   row({"EAN 13", "100", "100", "", "0", "200", "40", "1234567", "", "0", bars, ""}),
                                   row({"UPC A", "100", "160", "", "0", "200", "40", "3600029145", "", "0", bars, ""}),
                                   row({"Code 128", "100", "220", "", "0", "200", "40", "OK", "", "0", bars, ""})});
    EXPECT_EQ(log(), "Card 1 Line 1 : EAN 13 needs 12 or 13 digits: 12345 has 5\n"
                     "Card 1 Line 2 : EAN 13 needs 12 or 13 digits: 1234567 has 7\n"
                     "Card 1 Line 3 : UPC A needs 11 or 12 digits: 3600029145 has 10\n");
    EXPECT_EQ(read, "OK\n");
}

TEST_F(BarcodeWriter, UpcOrdinaryBarsReachTheFieldsHeightAndGuardsHangBelow)
{
    job.m_var = {row({"UPC A", "100", "100", "", "0", "190", "50", "03600029145", "", "0", bars, ""})};
    result = run(job);
    ASSERT_EQ(result.status, "END");
    const auto [low, high] = ink_extent(result.outcome.outputs.value(0));
    EXPECT_NEAR(high, 150, 0.6);
    EXPECT_LT(low, 99);
    EXPECT_GT(low, 90);
}

TEST_F(BarcodeWriter, AValueMetAgainInTheRunIsNotEncodedAgain)
{
    // Four pages of the same two symbols (one of them twice) and one of the page number:
    // two encodings for the same symbols and four for the page numbers.
    job.m_pg_qty = "4";
    job.m_var = {row({"Code 128", "100", "100", "", "0", "200", "40", "SAME", "", "0", bars, ""}),
                 row({"QR Code", "100", "160", "", "0", "60", "", "SAME", "", "0", bars, ""}),
                 row({"QR Code", "200", "160", "", "0", "60", "", "[$number]", "", "0", bars, ""}),
                 row({"Code 128", "100", "40", "", "0", "200", "40", "SAME", "", "0", bars, ""})};
    const std::size_t before = engine::barcode::encodings();
    result = run(job);
    ASSERT_EQ(result.status, "END") << result.message;
    EXPECT_EQ(engine::barcode::encodings() - before, 2u + 4u);
    EXPECT_EQ(log(), "");
    const std::string first = page_content(result.outcome.outputs.value(0));
    EXPECT_GT(count(first, " re"), 40);
}

// "|" is a line break of QR Code and Data Matrix data in the template and in record
// values; the "|" a template function gives is data.
TEST_F(BarcodeWriter, QrLineBreaksAreTakenBeforeTheTemplateFunctions)
{
    const std::filesystem::path people = dir / "people.txt";
    job.records = people_records(people);
    job.data_file = QString::fromStdString(people.string());
    job.m_pg_qty = "1";
    struct qr_case {
        const char* text;
        const char* decoded;
    };
    for (const qr_case& c : {qr_case{"@@count_all{City}", "Pune2|Delhi1|Mumbai1"},
                             {"[City]|@@upper{[City]}", "Pune\nPUNE"},
                             {"@@upper{a|b}", "A\nB"}}) {
        const std::string read =
            draw({row({"QR Code", "200", "150", "CC", "0", "100", "", c.text, "DejaVu Sans", "0", bars, ""})});
        EXPECT_EQ(read, std::string(c.decoded) + "\n") << c.text;
        EXPECT_EQ(log(), "");
    }
}

// Bars in "None" are no ink (0 0 0 0), as their text is: on white they leave no mark, on a
// background they knock out of it; never the colour a field before left in force.
TEST_F(BarcodeWriter, BarsInNoneAreNoInk)
{
    struct none_case {
        const char* colours;
        bool white_bars_in_background;
    };
    for (const none_case& c : {none_case{"None,None,,100,100,0", false}, none_case{"0 0 0 1,None,,100,100,0", true}}) {
        const std::string read = draw(
            {row({"Code 128", "100", "100", "", "0", "200", "40", "ABC123", "DejaVu Sans", "8,2,1", c.colours, ""})});
        EXPECT_EQ(read, "") << c.colours;
        EXPECT_NE(pdf_text(out).find("ABC123"), std::string::npos) << c.colours << ": the text is written in no ink";
        engine::page_renderer r;
        ASSERT_TRUE(r.open(out.toStdString()));
        r.set_colour_management(false);
        const auto pic = r.render(1, 72, engine::pixel_format::cmyk);
        ASSERT_TRUE(pic);
        int black = 0, white = 0; // inside the symbol, page x 110..290, y 105..135
        for (int y = 300 - 135; y < 300 - 105; ++y)
            for (int x = 110; x < 290; ++x)
                ++(pic->at(x, y)[3] > 128 ? black : white);
        if (c.white_bars_in_background) {
            EXPECT_GT(black, 1000) << "the background shows";
            EXPECT_GT(white, 1000) << "the bars knock out of it";
        } else {
            EXPECT_EQ(black, 0) << "no ink on white";
        }
    }
}
