/*
 * Checks the colour space code read from an image file and the stack operator text built for tint
 * transforms. The first test writes tiny JPEG, PNG and TIFF files into a temporary folder, going
 * to libjpeg and libtiff directly for CMYK and for the TIFF layouts, and compares the code
 * returned for each. The second compares generated code as text, so spacing and operator order
 * count as much as the arithmetic.
 */
#include "core/color_space_helpers.h"

#include "common/test_support.h"
#include "qt_print.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#include <vector>

namespace {

QString qpath(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

// A 2 x 2 TIFF with the given samples, photometric interpretation and extra samples.
void write_tiff(const QString& path, std::uint16_t samples, std::uint16_t photometric, std::uint16_t extra)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (extra > 0) {
        // One kind is listed, so extra may only be 0 or 1: libtiff reads as many entries as the
        // count says.
        std::uint16_t kinds[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, extra, kinds);
    }
    // Two pixels of interleaved 8-bit samples, so 4 samples make a row of 8 bytes.
    std::vector<std::uint8_t> row(2 * samples, 128);
    for (std::uint32_t y = 0; y < 2; ++y)
        TIFFWriteScanline(t, row.data(), y, 0);
    // Closing writes the directory, so the path can be read only after this.
    TIFFClose(t);
}

// A 2 x 2 four-component (CMYK) JPEG.
void write_cmyk_jpeg(const QString& path)
{
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = 2;
    info.image_height = 2;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults are derived from in_color_space, so that is set first; JCS_CMYK keeps four
    // components in the file.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::uint8_t row[8] = {0, 255, 0, 0, 0, 255, 0, 0};
    JSAMPROW rows[1] = {row};
    for (int y = 0; y < 2; ++y)
        jpeg_write_scanlines(&info, rows, 1);
    // Finishing still writes to out, so the file is closed last.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

TEST(color_space_helpers, image_codes_from_headers)
{
    vexa_test::temp_dir dir;
    const QString grey = qpath(dir / "grey.JPG");
    const QString rgb = qpath(dir / "rgb.jpeg");
    const QString cmyk = qpath(dir / "cmyk.jpg");
    QImage g(4, 4, QImage::Format_Grayscale8);
    g.fill(100);
    ASSERT_TRUE(g.save(grey, "JPEG"));
    QImage c(4, 4, QImage::Format_RGB32);
    c.fill(Qt::red);
    ASSERT_TRUE(c.save(rgb, "JPEG"));
    write_cmyk_jpeg(cmyk);
    EXPECT_EQ(core::image_color_space(grey), 2);
    EXPECT_EQ(core::image_color_space(rgb), 0);
    EXPECT_EQ(core::image_color_space(cmyk), 1);

    // A file that cannot be decoded and a missing file both give 0, the same code as RGB.
    const QString broken = qpath(dir / "broken.jpg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a jpeg at all");
    f.close();
    EXPECT_EQ(core::image_color_space(broken), 0);
    EXPECT_EQ(core::image_color_space(qpath(dir / "missing.jpg")), 0);
    // The grey image that gave 2 as a JPEG gives 0 as a PNG.
    const QString png = qpath(dir / "a.png");
    ASSERT_TRUE(g.save(png, "PNG"));
    EXPECT_EQ(core::image_color_space(png), 0);

    // The expected codes follow the sample count: 1 sample gives 2, 2 give 4, 3 give 0 and 4 give
    // 1.
    const struct {
        const char* name;
        std::uint16_t samples, photometric, extra;
        std::int64_t code;
    } tiffs[] = {
        {"grey.tif", 1, PHOTOMETRIC_MINISBLACK, 0, 2},
        {"rgb.TIFF", 3, PHOTOMETRIC_RGB, 0, 0},
        {"cmyk.tif", 4, PHOTOMETRIC_SEPARATED, 0, 1},
        {"rgba.tif", 4, PHOTOMETRIC_RGB, 1, 1}, // four samples, whatever they hold
        {"grey_alpha.tif", 2, PHOTOMETRIC_MINISBLACK, 1, 4},
    };
    for (const auto& t : tiffs) {
        const QString path = qpath(dir / t.name);
        write_tiff(path, t.samples, t.photometric, t.extra);
        EXPECT_EQ(core::image_color_space(path), t.code) << t.name;
    }
    QFile::copy(broken, qpath(dir / "broken.tif"));
    EXPECT_EQ(core::image_color_space(qpath(dir / "broken.tif")), 0);
}

TEST(color_space_helpers, tint_transforms)
{
    // The old text must vanish: tint_function_code replaces its target.
    QString code = "left over";
    // Four factors per tint, so eight values mean two tints, a below b on the stack. The results
    // are b, 0.5 a, a and 0.25 b. The index grows as results pile up: a is at 2 for the second
    // result and at 3 for the third. At the end 6 4 roll lifts the tints above the four results
    // and the pops drop them.
    core::tint_function_code(code, {0, 0.5, 1, 0, 1, 0, 0, 0.25});
    EXPECT_EQ(code, "{0 1 index add 2 index 0.5 mul 0 add 3 index 0 add 0 4 index 0.25 mul "
                    "add 6 4 roll pop pop}");
    core::tint_function_code(code, {1, 0, 0, 0});
    EXPECT_EQ(code, "{0 index 0 0 0 5 4 roll pop}");
    // With no tints there is nothing to drop, and rolling 4 items by 4 leaves them in place.
    core::tint_function_code(code, {});
    EXPECT_EQ(code, "{4 4 roll}");
    core::tint_function_code(code, {0.65, 0.57, 0.5, 0});
    EXPECT_EQ(code, "{0 index 0.65 mul 1 index 0.57 mul 2 index 0.5 mul 0 5 4 roll pop}");
    // Five values: the stray one is read, nothing beyond the list.
    core::tint_function_code(code, {1, 0, 0, 0, 1});
    // Against the code for {1, 0, 0, 0}, the fifth value adds the second "0 index".
    EXPECT_TRUE(code.startsWith("{0 index 0 index 0 0 "));

    // Terms are appended to the text: factor 0 becomes a plain 0, factor 1 needs no mul, and
    // others are multiplied.
    QString term;
    core::tint_term_code(term, 0, 3);
    core::tint_term_code(term, 1, 3);
    core::tint_term_code(term, 0.25, 3);
    EXPECT_EQ(term, "0 3 index 3 index 0.25 mul ");
}

} // namespace
