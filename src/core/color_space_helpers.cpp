/*
 * Finds the colour-space code of an image from its header and writes the PostScript function that
 * mixes ink tints into CMYK. The image side picks libjpeg or libtiff by file extension, gets a
 * channel count and maps it to a code. The PostScript side builds its text term by term, and its
 * stack indexes are right only because every term leaves exactly one number on the stack.
 */
#include "core/color_space_helpers.h"

#include "core/text_helpers.h"

#include <QFile>
#include <QFileInfo>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

namespace core {

namespace {

std::int64_t code_for_channels(int channels)
{
    switch (channels) {
    case 1: return 2;
    case 3: return 0;
    case 4: return 1;
    default: return 4;
    }
}

// The libjpeg struct has to stay the first member: jpeg_error_exit() gets a pointer to it and
// casts that to the whole trap.
struct jpeg_error_trap {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return, and its default one ends the process. The
// jump goes back to the setjmp in jpeg_components().
void jpeg_error_exit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<jpeg_error_trap*>(info->err)->jump, 1);
}

void jpeg_no_message(j_common_ptr, int) {}

// Colour components of a JPEG file; -1 when its header cannot be read. Holds no object
// with a destructor, since libjpeg reports errors by longjmp.
int jpeg_components(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    jpeg_decompress_struct info;
    jpeg_error_trap trap;
    // The error handler is in place before the decompressor is created, because creating it can
    // already report an error.
    info.err = jpeg_std_error(&trap.base);
    trap.base.error_exit = jpeg_error_exit;
    trap.base.emit_message = jpeg_no_message;
    int components = -1;
    // A jump lands here with a nonzero value and skips the block, leaving components at -1. Both
    // ways then meet at the clean-up below, so the decompressor and the file are released either
    // way.
    if (setjmp(trap.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
            components = info.num_components;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return components;
}

void tiff_no_message(const char*, const char*, va_list) {}

// Samples per pixel of a TIFF file, extra samples such as alpha counted as well; -1
// when it cannot be opened.
int tiff_samples(const QString& path)
{
    // libtiff keeps these handlers for the whole process, so its messages stay silenced after this
    // call.
    TIFFSetErrorHandler(tiff_no_message);
    TIFFSetWarningHandler(tiff_no_message);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return -1;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFClose(tiff);
    return samples;
}

} // namespace

std::int64_t image_color_space(const QString& file)
{
    // The extension decides, not the content: a PNG named .jpg fails in libjpeg and gives 0.
    const QString extension = QFileInfo(file).suffix();
    if (extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0) {
        const int components = jpeg_components(QFile::encodeName(file).constData());
        // A failed read is caught before the mapping, which would turn -1 into 4. Its 0 is the
        // same code as for RGB, so a caller cannot tell the two apart.
        return components < 0 ? 0 : code_for_channels(components);
    }
    if (extension.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0) {
        const int samples = tiff_samples(file);
        return samples < 0 ? 0 : code_for_channels(samples);
    }
    return 0;
}

// Each of the three forms pushes exactly one number, which tint_function_code() counts on. The
// comparisons are exact, so 0.999 is written with mul.
void tint_term_code(QString& code, double value, std::int64_t index)
{
    if (value == 0.0) {
        code += QLatin1String("0 ");
    } else if (value == 1.0) {
        code += QString::number(index) + QLatin1String(" index ");
    } else {
        code += QString::number(index) + QLatin1String(" index ") + short_number_text(value, 6) +
                QLatin1String(" mul ");
    }
}

void tint_function_code(QString& code, const QList<double>& values)
{
    const qsizetype last = values.size() - 1;
    const qsizetype inks = (last + 1) / 4;
    code = QStringLiteral("{");
    // The tints lie on the stack with the last ink on top, so the first ink is at index inks - 1.
    // Each term pushed moves the next ink to that same index, so one number serves a whole output.
    std::int64_t running = inks - 1;
    for (qsizetype output = 0; output < 4; ++output) {
        for (qsizetype p = output; p - output <= last && p < values.size(); p += 4)
            tint_term_code(code, values[p], running);
        // Folds the terms of this output into one number. That number stays on the stack and
        // pushes the tints one deeper, hence the step of running.
        for (qsizetype i = 0; i < inks - 1; ++i)
            code += QLatin1String("add ");
        ++running;
    }
    // Rolls the four results below the tints, which are then popped. With two inks running ends at
    // 5, giving "6 4 roll pop pop".
    code += QString::number(running + 1) + QLatin1String(" 4 roll");
    for (qsizetype i = 0; i < inks; ++i)
        code += QLatin1String(" pop");
    code += u'}';
}

} // namespace core
