// Subset embedding straight on a qpdf document: a one-page PDF whose text is written with the
// codes embedded_font gives, checked with pdffonts, pdftotext and qpdf --check.
#include "engine/fonts.h"
#include "engine/fonts_embed.h"

#include "common/test_support.h"
#include "fonts_test_helpers.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

using vexa_test::run_command;

struct sample {
    const char* family;
    std::int64_t style;
    const char* text;
    const char* pdffonts_type; // as pdffonts names the font type
};

// Writes one line per sample with its own font; returns the fonts for further checks.
std::vector<std::unique_ptr<engine::embedded_font>> write_samples(QPDF& pdf, const std::vector<sample>& samples,
                                                                  const std::filesystem::path& out)
{
    std::vector<std::unique_ptr<engine::embedded_font>> fonts;
    QPDFObjectHandle font_dict = QPDFObjectHandle::newDictionary();
    std::string content;
    double y = 800;
    for (const sample& s : samples) {
        const auto file = engine::match_font(s.family, s.style);
        EXPECT_TRUE(file) << s.family;
        auto face = engine::font_face::open(*file);
        EXPECT_TRUE(face) << s.family;
        fonts.push_back(std::make_unique<engine::embedded_font>(pdf, face));
        const std::string name = "/F" + std::to_string(fonts.size());
        font_dict.replaceKey(name, fonts.back()->font_object());
        content += "BT " + name + " 14 Tf 1 0 0 1 40 " + std::to_string(y) + " Tm " +
                   fonts.back()->encode(engine::utf8_to_u32(s.text)) + " Tj ET\n";
        y -= 30;
    }
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", font_dict);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    for (auto& f : fonts) {
        std::string error;
        EXPECT_TRUE(f->finish(&error)) << error;
    }
    const std::string out_name = out.string(); // the writer keeps the pointer
    QPDFWriter w(pdf, out_name.c_str());
    w.setCompressStreams(true);
    w.setMinimumPDFVersion("1.6");
    w.write();
    return fonts;
}

using fonts_test::lines_of;

TEST(FontsEmbed, SubsetFontsGiveBackTheirTextAndAreEmbeddedWithUnicodeMaps)
{
    std::vector<sample> samples = {
        {"Liberation Sans", 0, "Hello, World 0123456789", "CID TrueType"},
        {"Liberation Serif", 734003201, "Καλημέρα κόσμε", "CID TrueType"},
        {"DejaVu Sans", 0, "Съешь же ещё этих мягких булок", "CID TrueType"},
        {"DejaVu Sans", 0, "Işık ğüşöç İstanbul", "CID TrueType"},
    };
    // CFF outlines and Chinese only where such fonts are installed.
    if (auto f = engine::match_font("Nimbus Sans", 0); f && f->family == "Nimbus Sans")
        samples.push_back({"Nimbus Sans", 0, "Grüße aus Köln", "CID Type 0C (OT)"});
    if (auto f = engine::match_font("Droid Sans Fallback", 0); f && f->family == "Droid Sans Fallback")
        samples.push_back({"Droid Sans Fallback", 0, "中文印刷测试", "CID TrueType"});

    vexa_test::temp_dir dir;
    const auto out = dir / "fonts.pdf";
    QPDF pdf;
    pdf.emptyPDF();
    const auto fonts = write_samples(pdf, samples, out);

    const auto check = run_command({"qpdf", "--check", out.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;

    const auto text = run_command({"pdftotext", "-raw", "-enc", "UTF-8", out.string(), "-"});
    ASSERT_EQ(text.exit_code, 0) << text.output;
    const auto lines = lines_of(text.output);
    ASSERT_EQ(lines.size(), samples.size()) << text.output;
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(lines[i], samples[i].text);

    const auto listing = run_command({"pdffonts", out.string()});
    ASSERT_EQ(listing.exit_code, 0) << listing.output;
    const auto rows = lines_of(listing.output);
    ASSERT_EQ(rows.size(), samples.size() + 2) << listing.output; // two header lines
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::string& row = rows[i + 2];
        SCOPED_TRACE(row);
        EXPECT_EQ(row[6], '+'); // "ABCDEF+Name": a subset
        EXPECT_NE(row.find(samples[i].pdffonts_type), std::string::npos);
        EXPECT_NE(row.find("Identity-H"), std::string::npos);
        EXPECT_NE(row.find("yes yes yes"), std::string::npos); // embedded, subset, unicode
    }
    // A subset is far smaller than the font file it comes from.
    EXPECT_LT(std::filesystem::file_size(out), std::filesystem::file_size(engine::match_font("DejaVu Sans", 0)->path));
}

TEST(FontsEmbed, SubsettingRunsOncePerFontUnlessNewGlyphsAreUsed)
{
    QPDF pdf;
    pdf.emptyPDF();
    auto face = engine::font_face::open(*engine::match_font("Liberation Sans", 0));
    ASSERT_TRUE(face);
    engine::embedded_font font(pdf, face);
    EXPECT_EQ(font.encode(U"AB"), "<00240025>"); // glyph ids of A and B in Liberation Sans
    EXPECT_TRUE(font.finish());
    EXPECT_TRUE(font.finish());
    EXPECT_EQ(font.subset_count(), 1);
    font.encode(U"BA");
    EXPECT_TRUE(font.finish());
    EXPECT_EQ(font.subset_count(), 1);
    font.encode(U"C");
    EXPECT_TRUE(font.finish());
    EXPECT_EQ(font.subset_count(), 2);

    QPDFObjectHandle type0 = font.font_object();
    EXPECT_EQ(type0.getKey("/Encoding").getName(), "/Identity-H");
    QPDFObjectHandle cid = type0.getKey("/DescendantFonts").getArrayItem(0);
    EXPECT_EQ(cid.getKey("/Subtype").getName(), "/CIDFontType2");
    // Widths in thousandths of the em, unrounded so that drawing matches measuring.
    EXPECT_EQ(cid.getKey("/W").unparse(), "[ 36 [ 666.992 666.992 722.168 ] ]");
}

TEST(FontsEmbed, MissingCharactersBecomeGlyphZeroWithoutAUnicodeMapping)
{
    QPDF pdf;
    pdf.emptyPDF();
    auto face = engine::font_face::open(*engine::match_font("Liberation Sans", 0));
    engine::embedded_font font(pdf, face);
    EXPECT_EQ(font.encode(U"中A"), "<00000024>");
    ASSERT_TRUE(font.finish());
    auto cmap = font.font_object().getKey("/ToUnicode").getStreamData(qpdf_dl_all);
    const std::string text(reinterpret_cast<const char*>(cmap->getBuffer()), cmap->getSize());
    EXPECT_NE(text.find("<0024> <0041>"), std::string::npos) << text;
    EXPECT_NE(text.find("1 beginbfchar"), std::string::npos) << text;
}

// Characters of many blocks of the plane (and one beyond it) get the same code whether met
// first, met again in one text or met alone, and a face gives a character the same glyph
// each time it is asked.
TEST(FontsEmbed, CharactersOfManyBlocksEncodeTheSameWhenMetAgain)
{
    QPDF pdf;
    pdf.emptyPDF();
    auto face = engine::font_face::open(*engine::match_font("Liberation Sans", 0));
    ASSERT_TRUE(face);
    // ASCII, Latin-1, Greek, Cyrillic, a character the face lacks, the plane's last, one
    // beyond the plane, and ASCII again.
    const std::u32string text = U"A\u00e9\u03a9\u0416\u4e2d\uffff\U0001F600z";
    engine::embedded_font font(pdf, face);
    const std::string first = font.encode(text);
    ASSERT_EQ(first.size(), 2 + 4 * text.size());
    EXPECT_EQ(font.encode(text + text), "<" + first.substr(1, 4 * text.size()) + first.substr(1));
    for (std::size_t i = 0; i < text.size(); ++i) {
        engine::embedded_font alone(pdf, face);
        EXPECT_EQ(alone.encode(text.substr(i, 1)), "<" + first.substr(1 + 4 * i, 4) + ">") << "character " << i;
        EXPECT_EQ(face->glyph(text[i]), face->glyph(text[i])) << "character " << i;
    }
    EXPECT_NE(face->glyph(U'A'), 0u);
    EXPECT_EQ(face->glyph(U'\u4e2d'), 0u);
    EXPECT_EQ(first.substr(17, 4), "0000"); // the character the face lacks
}

} // namespace
