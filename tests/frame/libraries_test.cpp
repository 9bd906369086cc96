// Each library of the stack links and answers one call.
#include <gtest/gtest.h>

#include <QApplication>
#include <Magick++.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <ghostscript/iapi.h>
#include <harfbuzz/hb-subset.h>
#include <mariadb/mysql.h>
#include <qpdf/QPDF.hh>
#include <zint.h>
#include <zlib.h>
#include <cstdio>
#include <jpeglib.h>

extern "C" {
#include <mupdf/fitz.h>
}

#include <string>

TEST(Libraries, QtHasItsApplication)
{
    // The test makes no application itself, so it relies on the test program having created one
    // and named it before the tests run.
    ASSERT_NE(QApplication::instance(), nullptr);
    EXPECT_EQ(QApplication::applicationName(), "Vexa PDF PRO");
}

TEST(Libraries, QpdfMakesAnEmptyDocument)
{
    QPDF pdf;
    pdf.emptyPDF();
    EXPECT_EQ(pdf.getAllPages().size(), 0u);
}

TEST(Libraries, MupdfCreatesAContext)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    ASSERT_NE(ctx, nullptr);
    fz_drop_context(ctx);
}

TEST(Libraries, FreetypeInitialises)
{
    FT_Library lib = nullptr;
    // FT_Init_FreeType returns 0 on success. The assertion ends the test on any other value, so
    // FT_Done_FreeType is not reached with a handle that was not set.
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Done_FreeType(lib);
}

TEST(Libraries, FontconfigListsFonts)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    // The empty pattern sets no condition on the fonts, and the object set asks for the family
    // name alone, so the list holds the distinct families installed. At least one font must be
    // present on the machine that runs the test.
    FcFontSet* set = FcFontList(config, pattern, os);
    ASSERT_NE(set, nullptr);
    EXPECT_GT(set->nfont, 0);
    FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
}

TEST(Libraries, HarfbuzzSubsetInputIsCreated)
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    ASSERT_NE(input, nullptr);
    hb_subset_input_destroy(input);
}

TEST(Libraries, GraphicsMagickEncodesAJpeg)
{
    Magick::InitializeMagick(nullptr);
    Magick::Image image(Magick::Geometry(10, 10), Magick::Color("red"));
    image.magick("JPEG");
    Magick::Blob blob;
    image.write(&blob);
    // Checked before the bytes are read, so that indexes 0 and 1 are inside the blob. A JPEG
    // stream opens with the start-of-image marker FF D8.
    ASSERT_GT(blob.length(), 2u);
    const auto* bytes = static_cast<const unsigned char*>(blob.data());
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
}

TEST(Libraries, ZintEncodesCode128AsVectors)
{
    zint_symbol* symbol = ZBarcode_Create();
    ASSERT_NE(symbol, nullptr);
    symbol->symbology = BARCODE_CODE128;
    const std::string data = "VEXA123";
    // Zint's warnings are numbered below ZINT_ERROR, so a warning still passes here and only a
    // real error ends the test.
    ASSERT_LT(
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.c_str()), static_cast<int>(data.size())),
        ZINT_ERROR);
    // The vector form is built from the symbol just encoded, so this call has to follow
    // ZBarcode_Encode. The result belongs to the symbol and goes with it in ZBarcode_Delete.
    ASSERT_LT(ZBarcode_Buffer_Vector(symbol, 0), ZINT_ERROR);
    ASSERT_NE(symbol->vector, nullptr);
    EXPECT_NE(symbol->vector->rectangles, nullptr);
    ZBarcode_Delete(symbol);
}

TEST(Libraries, GhostscriptReportsItsRevision)
{
    gsapi_revision_t rev{};
    ASSERT_EQ(gsapi_revision(&rev, sizeof rev), 0);
    EXPECT_GT(rev.revision, 900);
}

TEST(Libraries, MariadbClientReportsItsVersion)
{
    const char* info = mysql_get_client_info();
    ASSERT_NE(info, nullptr);
    EXPECT_GT(std::string(info).size(), 0u);
}

TEST(Libraries, ZlibRoundTrips)
{
    const std::string text(1000, 'x');
    uLongf packed_size = compressBound(text.size());
    std::string packed(packed_size, '\0');
    // packed_size goes in as the room available and comes out as the bytes written. The string
    // keeps its full bound length, which is why uncompress is given packed_size and not
    // packed.size().
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                       reinterpret_cast<const Bytef*>(text.data()), text.size()),
              Z_OK);
    std::string back(text.size(), '\0');
    uLongf back_size = back.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &back_size,
                         reinterpret_cast<const Bytef*>(packed.data()), packed_size),
              Z_OK);
    EXPECT_EQ(back, text);
}

TEST(Libraries, LibjpegCreatesACompressor)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which reports its failures
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    SUCCEED();
}
