/*
 * Loads pictures through the image library, changes them in memory and turns them back into
 * encoded bytes or plain samples, and also writes JPEG directly through libjpeg. A picture holds
 * one library image and the text of its last error; a load puts the new image in place only once
 * it has fully succeeded. JPEG encoding accepts a whole raster, rows from a callback or separate
 * YCbCr planes, and each way ends in encode_jpeg_with, which checks the sizes and runs
 * compress_jpeg. Both picture::write and write_jpeg encode in memory first and then save through
 * write_file_atomically.
 */
#include "engine/picture.h"

#include "engine/file_beside.h"
#include "engine/magick.h"

#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace engine {

namespace {

std::string upper(std::string text)
{
    // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte
    // above 127 may be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A picture operation's outcome as the picture keeps it: a warning (a recoverable oddity
// in the data) keeps the result; an error gives false with the library's message.
bool kept(std::string& error, magick::result r)
{
    // Only `failed` counts as failure, so a warning takes the path below and its message is
    // dropped. Success clears the text, so an error from an earlier operation does not linger.
    if (r.how == magick::outcome::failed) {
        error = std::move(r.message);
        return false;
    }
    error.clear();
    return true;
}

// The channel order the library reads or writes samples in. The letters must match the channel
// counts used in from_raster and pixels(): one for grey, four for CMYK, three for everything else;
// a longer map than the buffer was sized for would write past its end.
const char* map_of(image_space space)
{
    switch (space) {
    case image_space::gray: return "I";
    case image_space::cmyk: return "CMYK";
    default: return "RGB";
    }
}

// Room for `samples` bytes; false when there is not enough memory.
bool make_room(std::vector<std::uint8_t>& bytes, std::size_t samples, std::string& error)
{
    // Sizes come from picture headers, so a failed allocation is an ordinary outcome here and
    // becomes a message; std::exception also covers a length beyond what a vector can hold.
    try {
        bytes.resize(samples);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// A new image of the picture library, or nullptr with the reason in `error`.
std::unique_ptr<magick::image> new_image(std::string& error)
{
    magick::library* library = magick::get(&error);
    return library ? library->make_image() : nullptr;
}

// The most pixels a picture decoded whole may have: 2 GiB at the library's 16 bits a sample
// with alpha. A header can claim far more than its data holds (up to 65535 pixels a side
// and beyond), and the library would take the machine's memory and then its disk for it.
constexpr long long most_pixels = 1LL << 28;

// Why the picture whose header `probe` has just read is not decoded; empty when it may be.
std::string too_large(magick::image& probe, const magick::result& pinged)
{
    // The product is taken in long long, since two large sides overflow an int. 16384 x 16384 is
    // exactly 1 << 28 and passes; 20000 x 15000 is 300,000,000 and is refused. A failed ping also
    // gives an empty answer: the full read that follows then reports the reason.
    if (!pinged.ok() || static_cast<long long>(probe.columns()) * probe.rows() <= most_pixels)
        return {};
    return "it is too large (" + std::to_string(probe.columns()) + " x " + std::to_string(probe.rows()) +
           " pixels)";
}

} // namespace

// The state behind a picture. `error` describes the latest operation that recorded an outcome, and
// last_error hands it out by reference.
struct picture::impl {
    std::unique_ptr<magick::image> image; // set once a picture is loaded
    std::string error;
};

picture::picture() : d_(std::make_unique<impl>()) {}
picture::~picture() = default;
// Moving takes the impl itself, so the source is left without one and must be assigned to before
// it is used again.
picture::picture(picture&&) noexcept = default;
picture& picture::operator=(picture&&) noexcept = default;

picture::picture(const picture& other) : d_(std::make_unique<impl>())
{
    *this = other;
}

picture& picture::operator=(const picture& other)
{
    if (this != &other) {
        // A picture that was moved from has no impl any more; assignment gives it a new one.
        if (!d_)
            d_ = std::make_unique<impl>();
        // Images share pixels until one side changes them; the copy is independent.
        d_->image = other.d_->image ? other.d_->image->copy() : nullptr;
        // The error text belongs to the other picture's history and is not copied.
        d_->error.clear();
    }
    return *this;
}

// Pings the header first to refuse an oversized picture before its pixels are decoded, then
// decodes with a fresh image. On failure the picture loaded before stays as it was.
bool picture::read(const std::filesystem::path& file)
{
    auto image = new_image(d_->error);
    if (image)
        d_->error = too_large(*image, image->ping_file(file.string()));
    // The order of the conditions carries the logic: the size verdict must be empty before the
    // pinged image is replaced by a new one, and only then is the file decoded.
    const bool ok = image && d_->error.empty() && (image = new_image(d_->error)) &&
                    kept(d_->error, image->read_file(file.string()));
    if (!ok || image->columns() == 0 || image->rows() == 0) {
        if (d_->error.empty())
            d_->error = "no picture could be decoded";
        d_->error = "cannot decode " + file.string() + ": " + d_->error;
        return false;
    }
    d_->image = std::move(image);
    return true;
}

// Works as read does, but on bytes in memory and for one frame, counted from 0.
bool picture::read_memory(std::string_view encoded, int frame)
{
    std::unique_ptr<magick::image> image;
    // Empty data or a negative frame leaves `image` null, which makes `ok` false below without the
    // library being called.
    if (!encoded.empty() && frame >= 0 && (image = new_image(d_->error)))
        d_->error = too_large(*image, image->ping_blob(encoded.data(), encoded.size()));
    const bool ok = image && d_->error.empty() && (image = new_image(d_->error)) &&
                    kept(d_->error, image->read_blob(encoded.data(), encoded.size(), frame, 0, 0));
    if (!ok || image->columns() == 0 || image->rows() == 0) {
        if (d_->error.empty())
            d_->error = "no picture could be decoded";
        d_->error = "cannot decode the picture data: " + d_->error;
        return false;
    }
    d_->image = std::move(image);
    return true;
}

// Takes tightly packed 8-bit samples, rows from the top. Four channels mean CMYK, not RGB with
// alpha.
bool picture::from_raster(const raster& pixels)
{
    // The sample count is checked before the library gets a bare pointer, as it cannot know where
    // the vector ends: 100 x 50 with 3 channels needs at least 15000 bytes.
    if (pixels.empty() || (pixels.channels != 1 && pixels.channels != 3 && pixels.channels != 4) ||
        pixels.pixels.size() < static_cast<std::size_t>(pixels.width) * pixels.height * pixels.channels) {
        d_->error = "the raster is empty or malformed";
        return false;
    }
    const image_space space = pixels.channels == 1   ? image_space::gray
                              : pixels.channels == 4 ? image_space::cmyk
                                                     : image_space::rgb;
    auto image = new_image(d_->error);
    if (!image || !kept(d_->error, image->read_pixels(pixels.width, pixels.height, map_of(space), pixels.pixels.data(),
                                                       space == image_space::gray)))
        return false;
    d_->image = std::move(image);
    return true;
}

bool picture::empty() const
{
    return !d_->image;
}
int picture::width() const
{
    return d_->image ? d_->image->columns() : 0;
}
int picture::height() const
{
    return d_->image ? d_->image->rows() : 0;
}

double picture::x_resolution() const
{
    return d_->image ? d_->image->x_resolution() : 0;
}

double picture::y_resolution() const
{
    return d_->image ? d_->image->y_resolution() : 0;
}

// Does nothing without a picture. Like flip, rotate and set_quality it returns nothing, so a
// caller learns of a failure only from last_error.
void picture::set_resolution(double x, double y)
{
    if (d_->image)
        kept(d_->error, d_->image->set_resolution(x, y));
}

int picture::orientation() const
{
    return d_->image ? d_->image->orientation() : 0;
}

image_space picture::color_space() const
{
    return d_->image ? d_->image->color_space() : image_space::unknown;
}

bool picture::has_alpha() const
{
    return d_->image && d_->image->has_alpha();
}
std::string picture::format() const
{
    return d_->image ? d_->image->format() : std::string();
}

void picture::flip()
{
    if (d_->image)
        kept(d_->error, d_->image->flip());
}

void picture::rotate(double degrees)
{
    if (d_->image)
        kept(d_->error, d_->image->rotate(degrees));
}

bool picture::crop(int width, int height, int x, int y)
{
    // Only the top-left corner is tested against the picture. A box that starts inside but reaches
    // past the right or bottom edge is handed to the library as it is.
    if (!d_->image || width < 1 || height < 1 || x < 0 || y < 0 || x >= this->width() || y >= this->height()) {
        d_->error = "the crop rectangle lies outside the picture";
        return false;
    }
    return kept(d_->error, d_->image->crop(width, height, x, y));
}

bool picture::scale(int width, int height)
{
    if (!d_->image || width < 1 || height < 1) {
        d_->error = "the size to scale to must be at least one pixel";
        return false;
    }
    return kept(d_->error, d_->image->resize(width, height, true));
}

void picture::set_quality(int quality)
{
    if (d_->image)
        kept(d_->error, d_->image->set_quality(quality));
}

int picture::quality() const
{
    return d_->image ? d_->image->quality() : 0;
}

// Gives the picture in the named format, in any letter case, or nullopt with the reason in
// last_error. An encoder that reports success but yields no bytes counts as a failure too.
std::optional<std::string> picture::encode(std::string_view format)
{
    if (!d_->image) {
        d_->error = "there is no picture to encode";
        return std::nullopt;
    }
    std::string bytes;
    const bool ok = kept(d_->error, d_->image->encode(upper(std::string(format)), bytes));
    if (!ok || bytes.empty()) {
        if (d_->error.empty())
            d_->error = "the picture could not be encoded";
        return std::nullopt;
    }
    return bytes;
}

// The file name's extension chooses the format: "photo.jpg" becomes ".JPG", then "JPG", then
// "JPEG". The bytes are complete in memory before the file is touched, so a failed encoding leaves
// an existing file alone.
bool picture::write(const std::filesystem::path& file)
{
    std::string extension = upper(file.extension().string());
    if (!extension.empty())
        extension.erase(0, 1);
    if (extension.empty()) {
        d_->error = "cannot tell the picture format from the file name " + file.string();
        return false;
    }
    if (extension == "JPG")
        extension = "JPEG";
    const auto bytes = encode(extension);
    return bytes && write_file_atomically(file, *bytes, &d_->error);
}

// Exports the colour samples as 8-bit rows without padding. Grey and CMYK keep their own channels;
// any other colour space comes out as RGB. Alpha is left out and has its own method.
std::optional<raster> picture::pixels()
{
    if (!d_->image) {
        d_->error = "there is no picture";
        return std::nullopt;
    }
    raster out;
    const image_space space = color_space();
    out.width = width();
    out.height = height();
    // Must agree with map_of, since this count sizes the buffer that export_pixels fills.
    out.channels = space == image_space::gray ? 1 : space == image_space::cmyk ? 4 : 3;
    if (!make_room(out.pixels, static_cast<std::size_t>(out.width) * out.height * out.channels, d_->error) ||
        !kept(d_->error, d_->image->export_pixels(out.width, out.height, map_of(space), out.pixels.data())))
        return std::nullopt;
    return out;
}

// The alpha channel alone, one byte a pixel. A picture without alpha gives nullopt and leaves
// last_error untouched, so nullopt by itself does not mean that something failed.
std::optional<raster> picture::alpha()
{
    if (!d_->image || !d_->image->has_alpha())
        return std::nullopt;
    raster out;
    out.width = width();
    out.height = height();
    out.channels = 1;
    if (!make_room(out.pixels, static_cast<std::size_t>(out.width) * out.height, d_->error) ||
        !kept(d_->error, d_->image->export_pixels(out.width, out.height, "A", out.pixels.data())))
        return std::nullopt;
    return out;
}

const std::string& picture::last_error() const
{
    return d_->error;
}

// Empty when the picture library could be obtained, otherwise the reason it could not.
std::string picture_library_error()
{
    std::string error;
    return magick::get(&error) ? std::string() : error;
}

// Reads size, resolution, format and orientation from the header without decoding pixels. The
// first bytes are compared with the JPEG, PNG and TIFF signatures before the library sees the
// file, so other formats are turned away whatever the library could read.
picture_info read_picture_info(const std::filesystem::path& file)
{
    picture_info info;
    // Zeroed because a file shorter than four bytes fills only part of it, and the comparison
    // below still looks at the rest.
    char head[4] = {};
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            info.error = "the file cannot be read";
            return info;
        }
        in.read(head, sizeof head);
    }
    // Compares as unsigned char: a plain char holding 0xFF may be negative and would never equal
    // 0xFF.
    const auto starts = [&](std::initializer_list<unsigned char> bytes) {
        std::size_t i = 0;
        for (const unsigned char b : bytes)
            if (static_cast<unsigned char>(head[i++]) != b)
                return false;
        return true;
    };
    if (!starts({0xFF, 0xD8, 0xFF}) && !starts({0x89, 'P', 'N', 'G'}) && !starts({'I', 'I', 0x2A, 0x00}) &&
        !starts({'M', 'M', 0x00, 0x2A})) {
        info.error = "it is not a JPEG, PNG or TIFF picture";
        return info;
    }
    auto image = new_image(info.error);
    if (!image || !kept(info.error, image->ping_file(file.string())) || image->columns() == 0 || image->rows() == 0) {
        if (info.error.empty())
            info.error = "no picture could be read from it";
        return info;
    }
    // A ping leaves the orientation unset; the EXIF block it read holds the tag.
    int orientation = image->orientation();
    if (orientation == 0)
        orientation = std::atoi(image->attribute("EXIF:Orientation").c_str());
    // Values outside 1 to 8 become 0, as does a missing tag, since atoi gives 0 for text without a
    // number.
    info.orientation = orientation >= 1 && orientation <= 8 ? orientation : 0;
    double x = image->x_resolution(), y = image->y_resolution();
    int w = image->columns(), h = image->rows();
    // Orientations 5 to 8 include a quarter turn, so the sides and their resolutions trade places:
    // a picture stored as 4000 x 3000 with tag 6 is reported as 3000 x 4000.
    if (info.orientation >= 5) {
        std::swap(w, h);
        std::swap(x, y);
    }
    info.ok = true;
    info.width = w;
    info.height = h;
    info.x_resolution = x;
    info.y_resolution = y;
    info.format = image->format();
    return info;
}

// Answers from the header alone for a JPEG and decodes other formats fully, so it can be much
// slower for those. Any failure gives `unknown`, without a message.
image_space probe_color_space(const std::filesystem::path& file)
{
    std::string error;
    auto image = new_image(error);
    if (!image || !kept(error, image->ping_file(file.string())) || image->columns() == 0)
        return image_space::unknown;
    if (image->format() == "JPEG") {
        // The JPEG header names its colour space (libjpeg's numbering).
        const std::string space = image->attribute("JPEG-Colorspace");
        // 1 is greyscale, 4 is CMYK and 5 is YCCK, the form of CMYK with its colour part
        // transformed; the rest count as RGB.
        return space == "1" ? image_space::gray : (space == "4" || space == "5") ? image_space::cmyk : image_space::rgb;
    }
    // Other formats tell grey from colour reliably only once decoded.
    if (!kept(error, image->read_file(file.string())) || image->columns() == 0)
        return image_space::unknown;
    return image->color_space();
}

namespace {

// libjpeg reports errors by longjmp from error_exit. Everything the encoder changes lives in
// this structure, which the caller owns, so nothing of the function that sets the jump point
// is read after a jump.
struct jpeg_job {
    jpeg_compress_struct info;
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Filled by jpeg_job_failed before the jump and read by encode_jpeg_with after it.
    char message[JMSG_LENGTH_MAX];
    // Null and zero at the start, which tells jpeg_mem_dest to allocate the output itself; that
    // memory comes from malloc.
    unsigned char* buffer;
    unsigned long size;
};

// Replaces libjpeg's default handler, which would end the process. It must not return, as libjpeg
// does not expect to continue after error_exit.
[[noreturn]] void jpeg_job_failed(j_common_ptr info)
{
    // libjpeg passes only its own structure, so the job around it is found by stepping back over
    // the offset of `info`.
    auto* job = reinterpret_cast<jpeg_job*>(reinterpret_cast<char*>(info) - offsetof(jpeg_job, info));
    (*info->err->format_message)(info, job->message);
    std::longjmp(job->jump, 1);
}

// Hands the planes' rows to the encoder a row of MCUs at a time, each row widened to whole
// blocks and the last rows of a plane repeated to whole blocks down (by the last sample and
// row, as the encoder widens scanlines itself). `room` holds a row of MCUs of every plane.
void write_planes(jpeg_compress_struct& info, const jpeg_planes& planes, unsigned char* room)
{
    JSAMPROW rows[3][2 * DCTSIZE];
    JSAMPARRAY arrays[3];
    std::size_t strides[3];
    unsigned char* at = room;
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        // Whole blocks plus one spare byte: a plane 100 samples wide takes 13 blocks, 104 bytes,
        // so its rows lie 105 apart. `used` below leaves the spare byte out.
        strides[c] = static_cast<std::size_t>(comp.width_in_blocks) * DCTSIZE + 1;
        for (int i = 0; i < comp.v_samp_factor * DCTSIZE; ++i, at += strides[c])
            rows[c][i] = at;
        arrays[c] = rows[c];
    }
    const int lines = info.max_v_samp_factor * DCTSIZE;
    // jpeg_write_raw_data advances next_scanline by a full row of MCUs, so the last step may pass
    // the image height. With 100 rows and 16 lines a step there are 7 steps, ending at 112.
    for (int mcu_row = 0; info.next_scanline < info.image_height; ++mcu_row) {
        for (int c = 0; c < 3; ++c) {
            const jpeg_component_info& comp = info.comp_info[c];
            const int width = static_cast<int>(comp.downsampled_width);
            const int height = static_cast<int>(comp.downsampled_height);
            const int count = comp.v_samp_factor * DCTSIZE;
            const std::size_t used = strides[c] - 1;
            for (int i = 0; i < count; ++i) {
                const int y = mcu_row * count + i;
                if (y < height) {
                    planes.rows(c, y, rows[c][i]);
                    // For the 100-sample row above, the last 4 of the 104 bytes repeat sample 99.
                    std::memset(rows[c][i] + width, rows[c][i][width - 1], used - static_cast<std::size_t>(width));
                } else {
                    // `i` is never 0 here, because each row of MCUs begins inside the plane; the
                    // row before is therefore filled already. With 100 luma rows, rows 100 to 111
                    // all copy row 99.
                    std::memcpy(rows[c][i], rows[c][i - 1], used);
                }
            }
        }
        jpeg_write_raw_data(&info, arrays, static_cast<JDIMENSION>(lines));
    }
}

// Compresses `height` rows of `width` x `channels` samples, each given by `rows` in order
// from the top (`row` is room for one row), or, with `planes`, a YCbCr picture by its planes
// (`row` is room for a row of MCUs of them).
bool compress_jpeg(jpeg_job* job, const jpeg_row_source& rows, int width, int height, int channels,
                   const jpeg_settings& settings, unsigned char* row, const jpeg_planes* planes = nullptr)
{
    // The error manager has to be in place before jpeg_create_compress, which can already fail.
    job->info.err = jpeg_std_error(&job->manager);
    job->manager.error_exit = jpeg_job_failed;
    // Every libjpeg error lands here. The jump skips destructors, so no local object that needs
    // one may be added between this point and the library calls below.
    if (setjmp(job->jump)) {
        jpeg_destroy_compress(&job->info);
        return false;
    }
    jpeg_create_compress(&job->info);
    jpeg_mem_dest(&job->info, &job->buffer, &job->size);
    job->info.image_width = static_cast<JDIMENSION>(width);
    job->info.image_height = static_cast<JDIMENSION>(height);
    job->info.input_components = channels;
    job->info.in_color_space = channels == 1   ? JCS_GRAYSCALE
                               : channels == 4 ? JCS_CMYK
                               : settings.ycc || planes ? JCS_YCbCr
                                               : JCS_RGB;
    // Defaults depend on in_color_space, so that is set first; they also reset sampling and
    // density, so every override has to come after this call.
    jpeg_set_defaults(&job->info);
    jpeg_set_quality(&job->info, std::clamp(settings.quality, 1, 100), TRUE);
    if (settings.fast_dct)
        job->info.dct_method = JDCT_IFAST;
    if (planes) {
        // Chroma is sampled once per MCU and luma luma_h x luma_v times, so 2 and 2 describe
        // chroma planes half as wide and half as high.
        for (int c = 0; c < 3; ++c)
            job->info.comp_info[c].h_samp_factor = job->info.comp_info[c].v_samp_factor = 1;
        job->info.comp_info[0].h_samp_factor = planes->luma_h;
        job->info.comp_info[0].v_samp_factor = planes->luma_v;
        job->info.raw_data_in = TRUE;
    } else if (settings.full_chroma) {
        // One sample per pixel for every component, instead of the coarser chroma that the
        // defaults choose for YCbCr.
        for (int c = 0; c < job->info.num_components; ++c)
            job->info.comp_info[c].h_samp_factor = job->info.comp_info[c].v_samp_factor = 1;
    }
    if (settings.dpi > 0) {
        job->info.density_unit = 1; // dots per inch
        job->info.X_density = static_cast<UINT16>(std::min(settings.dpi, 65535));
        job->info.Y_density = static_cast<UINT16>(std::min(settings.dpi, 65535));
        job->info.write_JFIF_header = TRUE; // carries the resolution for CMYK as well
    }
    jpeg_start_compress(&job->info, TRUE);
    // The profile is written as markers, which libjpeg accepts only after the start and before the
    // first row.
    if (!settings.icc.empty())
        jpeg_write_icc_profile(&job->info, reinterpret_cast<const JOCTET*>(settings.icc.data()),
                               static_cast<unsigned int>(settings.icc.size()));
    const std::size_t samples = static_cast<std::size_t>(width) * channels;
    if (planes)
        write_planes(job->info, *planes, row);
    while (!planes && job->info.next_scanline < job->info.image_height) {
        const unsigned char* source = rows(static_cast<int>(job->info.next_scanline));
        // The library's interface lacks const, but the encoder only reads the row, so grey and RGB
        // rows go in without a copy.
        JSAMPROW line = const_cast<JSAMPROW>(source);
        if (channels == 4) { // Adobe CMYK JPEGs hold inverted samples
            // Inverts into `row`, leaving the caller's samples unchanged: no ink, 0, is stored as
            // 255.
            for (std::size_t i = 0; i < samples; ++i)
                row[i] = static_cast<unsigned char>(255 - source[i]);
            line = row;
        }
        jpeg_write_scanlines(&job->info, &line, 1);
    }
    jpeg_finish_compress(&job->info);
    jpeg_destroy_compress(&job->info);
    return true;
}

} // namespace

std::optional<std::string> encode_jpeg_rows(const std::uint8_t* pixels, int width, int height, int channels,
                                            std::size_t stride, const jpeg_settings& settings, std::string* error)
{
    // `stride` may exceed the row's own bytes, for rows with padding, but not fall short of them.
    // Negative sizes count as 0 here and are refused further on.
    if (!pixels || stride < static_cast<std::size_t>(std::max(width, 0)) * std::max(channels, 0)) {
        if (error)
            *error = "the picture cannot be written as JPEG (empty, malformed or too large)";
        return std::nullopt;
    }
    return encode_jpeg_rows(
        width, height, channels, [pixels, stride](int y) { return pixels + stride * static_cast<std::size_t>(y); },
        settings, error);
}

namespace {

// `room` bytes of room for the encoder (see compress_jpeg).
std::optional<std::string> encode_jpeg_with(int width, int height, int channels, const jpeg_row_source& rows,
                                            const jpeg_settings& settings, std::string* error, std::size_t room,
                                            const jpeg_planes* planes)
{
    // 65500 is libjpeg's own limit for a side; checking it here gives a plain message before
    // anything is allocated.
    if ((!rows && !planes) || width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4) || width > 65500 ||
        height > 65500) {
        if (error)
            *error = "the picture cannot be written as JPEG (empty, malformed or too large)";
        return std::nullopt;
    }
    try {
        // make_unique zeroes the job, which gives the null buffer and the empty message the rest
        // relies on.
        auto job = std::make_unique<jpeg_job>();
        std::vector<unsigned char> row(room);
        const bool ok = compress_jpeg(job.get(), rows, width, height, channels, settings, row.data(), planes);
        std::optional<std::string> out;
        // Copies the encoded bytes out before the malloc block is released below.
        if (ok && job->buffer)
            out.emplace(reinterpret_cast<const char*>(job->buffer), job->size);
        else if (error)
            *error = std::string("JPEG encoding failed: ") + job->message;
        std::free(job->buffer);
        return out;
    } catch (const std::bad_alloc&) {
        // Covers the job, the row buffer and the copied result; libjpeg's own shortage of memory
        // arrives through its error handler instead.
        if (error)
            *error = "out of memory while writing a JPEG";
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> encode_jpeg_rows(int width, int height, int channels, const jpeg_row_source& rows,
                                            const jpeg_settings& settings, std::string* error)
{
    // Only CMYK rows are rewritten before encoding, so other channel counts need no buffer.
    const std::size_t room = channels == 4 ? static_cast<std::size_t>(std::max(width, 0)) * channels : 0;
    return encode_jpeg_with(width, height, channels, rows, settings, error, room, nullptr);
}

std::optional<std::string> encode_jpeg_planes(int width, int height, const jpeg_planes& planes,
                                              const jpeg_settings& settings, std::string* error)
{
    if (!planes.rows || planes.luma_h < 1 || planes.luma_h > 2 || planes.luma_v < 1 || planes.luma_v > 2)
        return encode_jpeg_rows(width, height, 3, {}, settings, error); // refused there
    // A row of MCUs of each plane, each row a block wider than the plane and a sample more.
    const std::size_t luma = (static_cast<std::size_t>(std::max(width, 0)) + 2 * DCTSIZE) * 2 * DCTSIZE;
    // Twice the luma share covers all three planes. At width 100 this is 3712 bytes; luma_h 1 with
    // luma_v 2 needs 16 luma and 16 chroma rows of 105 bytes, 3360 in all.
    return encode_jpeg_with(width, height, 3, {}, settings, error, luma * 2, &planes);
}

std::optional<std::string> encode_jpeg(const raster& pixels, int quality, std::string* error, int dpi)
{
    // Checks that the vector really holds every row, because the pointer passed on below carries
    // no length.
    if (pixels.empty() ||
        pixels.pixels.size() < static_cast<std::size_t>(pixels.width) * pixels.height * std::max(pixels.channels, 0)) {
        if (error)
            *error = "the picture cannot be written as JPEG (empty, malformed or too large)";
        return std::nullopt;
    }
    jpeg_settings settings;
    settings.quality = quality;
    // 0 means that no resolution is set; the upper bound is what the 16-bit density fields can
    // hold.
    settings.dpi = std::clamp(dpi, 0, 65535);
    return encode_jpeg_rows(pixels.pixels.data(), pixels.width, pixels.height, pixels.channels,
                            static_cast<std::size_t>(pixels.width) * std::max(pixels.channels, 0), settings, error);
}

// `refused` is set only when the file cannot be written; a failed encoding fills `error` alone, so
// a caller can tell the two apart.
bool write_jpeg(const raster& pixels, const std::filesystem::path& file, int quality, std::string* error, int dpi,
                std::error_code* refused)
{
    const auto bytes = encode_jpeg(pixels, quality, error, dpi);
    return bytes && write_file_atomically(file, *bytes, error, refused);
}

bool read_whole_file(const std::filesystem::path& file, std::string& bytes)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    // An empty file sets the fail state of `all`, not of `in`, so it still reads successfully as
    // an empty string.
    all << in.rdbuf();
    bytes = std::move(all).str();
    return !in.bad();
}

bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                           std::error_code* refused)
{
    // Without a name until it is complete where the file system allows, then in place of
    // the old file in one step; written with the system's calls, whose refusal (a full
    // disk) is told as it is.
    file_beside out(file);
    // Each step runs only if the one before succeeded, so incomplete data is never put in place of
    // the old file.
    if (out.open() && out.write(bytes.data(), bytes.size()) && out.put_in_place())
        return true;
    // A failure that carries no system code is reported as a general input/output error, so
    // `refused` never holds a success value after false.
    const std::error_code why = out.error() ? out.error() : std::error_code(EIO, std::generic_category());
    if (error)
        *error = "cannot write " + file.string() + ": " + why.message();
    if (refused)
        *refused = why;
    return false;
}

} // namespace engine
