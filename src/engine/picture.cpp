#include "engine/picture.h"

#include <Magick++.h>

#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

namespace engine {

namespace {

void initialise_magick()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Runs a GraphicsMagick operation. Warnings (a recoverable oddity in the data) keep the
// result; errors give false with the library's message.
template <typename F>
bool guarded(std::string& error, F&& operation)
{
    try {
        operation();
        error.clear();
        return true;
    } catch (const Magick::Warning&) {
        error.clear();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown image library error";
    }
    return false;
}

image_space space_of(const Magick::Image& image)
{
    const MagickLib::Image* raw = image.constImage();
    if (!raw || raw->columns == 0)
        return image_space::unknown;
    if (raw->colorspace == MagickLib::CMYKColorspace)
        return image_space::cmyk;
    if (raw->colorspace == MagickLib::GRAYColorspace || raw->is_grayscale)
        return image_space::gray;
    return image_space::rgb;
}

const char* map_of(image_space space)
{
    switch (space) {
    case image_space::gray: return "I";
    case image_space::cmyk: return "CMYK";
    default: return "RGB";
    }
}

} // namespace

struct magick_ready {
    magick_ready() { initialise_magick(); }
};

struct picture::impl {
    magick_ready ready; // the library is set up before the first image object exists
    Magick::Image image;
    bool loaded = false;
    std::string error;
};

picture::picture() : d_(std::make_unique<impl>()) {}
picture::~picture() = default;
picture::picture(picture&&) noexcept = default;
picture& picture::operator=(picture&&) noexcept = default;

picture::picture(const picture& other) : d_(std::make_unique<impl>())
{
    *this = other;
}

picture& picture::operator=(const picture& other)
{
    if (this != &other) {
        if (!d_)
            d_ = std::make_unique<impl>();
        // Magick::Image shares pixels until one side changes them; the copy is independent.
        d_->image = other.d_->image;
        d_->loaded = other.d_->loaded;
        d_->error.clear();
    }
    return *this;
}

bool picture::read(const std::filesystem::path& file)
{
    Magick::Image image;
    const bool ok = guarded(d_->error, [&] { image.read(file.string()); });
    if (!ok || image.columns() == 0 || image.rows() == 0) {
        if (d_->error.empty())
            d_->error = "no picture could be decoded";
        d_->error = "cannot decode " + file.string() + ": " + d_->error;
        return false;
    }
    d_->image = image;
    d_->loaded = true;
    return true;
}

bool picture::read_memory(std::string_view encoded, int frame)
{
    Magick::Image image;
    const bool ok = !encoded.empty() && frame >= 0 && guarded(d_->error, [&] {
        Magick::Blob blob(encoded.data(), encoded.size());
        if (frame > 0) {
            image.subImage(static_cast<unsigned>(frame));
            image.subRange(1);
        }
        image.read(blob);
    });
    if (!ok || image.columns() == 0 || image.rows() == 0) {
        if (d_->error.empty())
            d_->error = "no picture could be decoded";
        d_->error = "cannot decode the picture data: " + d_->error;
        return false;
    }
    d_->image = image;
    d_->loaded = true;
    return true;
}

bool picture::from_raster(const raster& pixels)
{
    if (pixels.empty() || (pixels.channels != 1 && pixels.channels != 3 && pixels.channels != 4) ||
        pixels.pixels.size() < static_cast<std::size_t>(pixels.width) * pixels.height * pixels.channels) {
        d_->error = "the raster is empty or malformed";
        return false;
    }
    const image_space space = pixels.channels == 1   ? image_space::gray
                              : pixels.channels == 4 ? image_space::cmyk
                                                     : image_space::rgb;
    Magick::Image image;
    const bool ok = guarded(d_->error, [&] {
        image.read(pixels.width, pixels.height, map_of(space), Magick::CharPixel, pixels.pixels.data());
        if (space == image_space::gray)
            image.type(Magick::GrayscaleType);
    });
    if (!ok)
        return false;
    d_->image = image;
    d_->loaded = true;
    return true;
}

bool picture::empty() const
{
    return !d_->loaded;
}
int picture::width() const
{
    return d_->loaded ? static_cast<int>(d_->image.columns()) : 0;
}
int picture::height() const
{
    return d_->loaded ? static_cast<int>(d_->image.rows()) : 0;
}

namespace {
// A resolution as pixels per inch, whatever unit the file stored it in.
double per_inch(const MagickLib::Image* image, double value)
{
    return image->units == MagickLib::PixelsPerCentimeterResolution ? value * 2.54 : value;
}
} // namespace

double picture::x_resolution() const
{
    return d_->loaded ? per_inch(d_->image.constImage(), d_->image.constImage()->x_resolution) : 0;
}

double picture::y_resolution() const
{
    return d_->loaded ? per_inch(d_->image.constImage(), d_->image.constImage()->y_resolution) : 0;
}

void picture::set_resolution(double x, double y)
{
    if (!d_->loaded)
        return;
    guarded(d_->error, [&] {
        d_->image.resolutionUnits(Magick::PixelsPerInchResolution);
        d_->image.xResolution(x);
        d_->image.yResolution(y);
    });
}

int picture::orientation() const
{
    return d_->loaded ? static_cast<int>(d_->image.orientation()) : 0;
}

image_space picture::color_space() const
{
    return d_->loaded ? space_of(d_->image) : image_space::unknown;
}

bool picture::has_alpha() const
{
    return d_->loaded && d_->image.matte();
}
std::string picture::format() const
{
    return d_->loaded ? d_->image.magick() : std::string();
}

void picture::flip()
{
    if (d_->loaded)
        guarded(d_->error, [&] { d_->image.flip(); });
}

void picture::rotate(double degrees)
{
    if (d_->loaded)
        guarded(d_->error, [&] { d_->image.rotate(degrees); });
}

bool picture::crop(int width, int height, int x, int y)
{
    if (!d_->loaded || width < 1 || height < 1 || x < 0 || y < 0 || x >= this->width() || y >= this->height()) {
        d_->error = "the crop rectangle lies outside the picture";
        return false;
    }
    return guarded(d_->error, [&] {
        d_->image.crop(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        static_cast<unsigned>(x), static_cast<unsigned>(y)));
        d_->image.page(Magick::Geometry(0, 0, 0, 0)); // no canvas offset left behind
    });
}

bool picture::scale(int width, int height)
{
    if (!d_->loaded || width < 1 || height < 1) {
        d_->error = "the size to scale to must be at least one pixel";
        return false;
    }
    return guarded(d_->error, [&] {
        Magick::Geometry size(static_cast<unsigned>(width), static_cast<unsigned>(height));
        size.aspect(true); // exactly this size
        d_->image.resize(size);
    });
}

void picture::set_quality(int quality)
{
    if (d_->loaded)
        guarded(d_->error, [&] { d_->image.quality(static_cast<unsigned>(std::clamp(quality, 1, 100))); });
}

int picture::quality() const
{
    return d_->loaded ? static_cast<int>(d_->image.quality()) : 0;
}

std::optional<std::string> picture::encode(std::string_view format)
{
    if (!d_->loaded) {
        d_->error = "there is no picture to encode";
        return std::nullopt;
    }
    Magick::Blob blob;
    const bool ok = guarded(d_->error, [&] {
        if (format.empty()) {
            d_->image.write(&blob);
        } else {
            Magick::Image copy = d_->image; // the picture keeps its own format
            copy.magick(upper(std::string(format)));
            copy.write(&blob);
        }
    });
    if (!ok || blob.length() == 0) {
        if (d_->error.empty())
            d_->error = "the picture could not be encoded";
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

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

std::optional<raster> picture::pixels()
{
    if (!d_->loaded) {
        d_->error = "there is no picture";
        return std::nullopt;
    }
    raster out;
    const image_space space = color_space();
    out.width = width();
    out.height = height();
    out.channels = space == image_space::gray ? 1 : space == image_space::cmyk ? 4 : 3;
    const bool ok = guarded(d_->error, [&] {
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.channels);
        d_->image.write(0, 0, out.width, out.height, map_of(space), Magick::CharPixel, out.pixels.data());
    });
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<raster> picture::alpha()
{
    if (!d_->loaded || !d_->image.matte())
        return std::nullopt;
    raster out;
    out.width = width();
    out.height = height();
    out.channels = 1;
    const bool ok = guarded(d_->error, [&] {
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
        d_->image.write(0, 0, out.width, out.height, "A", Magick::CharPixel, out.pixels.data());
    });
    if (!ok)
        return std::nullopt;
    return out;
}

const std::string& picture::last_error() const
{
    return d_->error;
}

picture_info read_picture_info(const std::filesystem::path& file)
{
    picture_info info;
    char head[4] = {};
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            info.error = "the file cannot be read";
            return info;
        }
        in.read(head, sizeof head);
    }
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
    initialise_magick();
    Magick::Image image;
    if (!guarded(info.error, [&] { image.ping(file.string()); }) || image.columns() == 0 || image.rows() == 0) {
        if (info.error.empty())
            info.error = "no picture could be read from it";
        return info;
    }
    // A ping leaves the orientation unset; the EXIF block it read holds the tag.
    int orientation = static_cast<int>(image.orientation());
    if (orientation == 0)
        orientation = std::atoi(image.attribute("EXIF:Orientation").c_str());
    info.orientation = orientation >= 1 && orientation <= 8 ? orientation : 0;
    const MagickLib::Image* raw = image.constImage();
    double x = per_inch(raw, raw->x_resolution), y = per_inch(raw, raw->y_resolution);
    int w = static_cast<int>(image.columns()), h = static_cast<int>(image.rows());
    if (info.orientation >= 5) {
        std::swap(w, h);
        std::swap(x, y);
    }
    info.ok = true;
    info.width = w;
    info.height = h;
    info.x_resolution = x;
    info.y_resolution = y;
    info.format = image.magick();
    return info;
}

image_space probe_color_space(const std::filesystem::path& file)
{
    initialise_magick();
    Magick::Image image;
    std::string error;
    if (!guarded(error, [&] { image.ping(file.string()); }) || image.columns() == 0)
        return image_space::unknown;
    if (image.magick() == "JPEG") {
        // The JPEG header names its colour space (libjpeg's numbering).
        const std::string space = image.attribute("JPEG-Colorspace");
        return space == "1" ? image_space::gray : (space == "4" || space == "5") ? image_space::cmyk : image_space::rgb;
    }
    // Other formats tell grey from colour reliably only once decoded.
    if (!guarded(error, [&] { image.read(file.string()); }) || image.columns() == 0)
        return image_space::unknown;
    return space_of(image);
}

namespace {

// libjpeg reports errors by longjmp from error_exit. Everything the encoder changes lives in
// this structure, which the caller owns, so nothing of the function that sets the jump point
// is read after a jump.
struct jpeg_job {
    jpeg_compress_struct info;
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    unsigned char* buffer;
    unsigned long size;
};

[[noreturn]] void jpeg_job_failed(j_common_ptr info)
{
    auto* job = reinterpret_cast<jpeg_job*>(reinterpret_cast<char*>(info) - offsetof(jpeg_job, info));
    (*info->err->format_message)(info, job->message);
    std::longjmp(job->jump, 1);
}

// Compresses `height` rows of `width` x `channels` samples, each given by `rows` in order
// from the top; `row` is room for one row.
bool compress_jpeg(jpeg_job* job, const jpeg_row_source& rows, int width, int height, int channels,
                   const jpeg_settings& settings, unsigned char* row)
{
    job->info.err = jpeg_std_error(&job->manager);
    job->manager.error_exit = jpeg_job_failed;
    if (setjmp(job->jump)) {
        jpeg_destroy_compress(&job->info);
        return false;
    }
    jpeg_create_compress(&job->info);
    jpeg_mem_dest(&job->info, &job->buffer, &job->size);
    job->info.image_width = static_cast<JDIMENSION>(width);
    job->info.image_height = static_cast<JDIMENSION>(height);
    job->info.input_components = channels;
    job->info.in_color_space = channels == 1 ? JCS_GRAYSCALE : channels == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&job->info);
    jpeg_set_quality(&job->info, std::clamp(settings.quality, 1, 100), TRUE);
    if (settings.full_chroma)
        for (int c = 0; c < job->info.num_components; ++c)
            job->info.comp_info[c].h_samp_factor = job->info.comp_info[c].v_samp_factor = 1;
    if (settings.dpi > 0) {
        job->info.density_unit = 1; // dots per inch
        job->info.X_density = static_cast<UINT16>(std::min(settings.dpi, 65535));
        job->info.Y_density = static_cast<UINT16>(std::min(settings.dpi, 65535));
        job->info.write_JFIF_header = TRUE; // carries the resolution for CMYK as well
    }
    jpeg_start_compress(&job->info, TRUE);
    if (!settings.icc.empty())
        jpeg_write_icc_profile(&job->info, reinterpret_cast<const JOCTET*>(settings.icc.data()),
                               static_cast<unsigned int>(settings.icc.size()));
    const std::size_t samples = static_cast<std::size_t>(width) * channels;
    while (job->info.next_scanline < job->info.image_height) {
        const unsigned char* source = rows(static_cast<int>(job->info.next_scanline));
        JSAMPROW line = const_cast<JSAMPROW>(source);
        if (channels == 4) { // Adobe CMYK JPEGs hold inverted samples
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
    if (!pixels || stride < static_cast<std::size_t>(std::max(width, 0)) * std::max(channels, 0)) {
        if (error)
            *error = "the picture cannot be written as JPEG (empty, malformed or too large)";
        return std::nullopt;
    }
    return encode_jpeg_rows(
        width, height, channels, [pixels, stride](int y) { return pixels + stride * static_cast<std::size_t>(y); },
        settings, error);
}

std::optional<std::string> encode_jpeg_rows(int width, int height, int channels, const jpeg_row_source& rows,
                                            const jpeg_settings& settings, std::string* error)
{
    if (!rows || width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4) || width > 65500 ||
        height > 65500) {
        if (error)
            *error = "the picture cannot be written as JPEG (empty, malformed or too large)";
        return std::nullopt;
    }
    try {
        auto job = std::make_unique<jpeg_job>();
        std::vector<unsigned char> row(channels == 4 ? static_cast<std::size_t>(width) * channels : 0);
        const bool ok = compress_jpeg(job.get(), rows, width, height, channels, settings, row.data());
        std::optional<std::string> out;
        if (ok && job->buffer)
            out.emplace(reinterpret_cast<const char*>(job->buffer), job->size);
        else if (error)
            *error = std::string("JPEG encoding failed: ") + job->message;
        std::free(job->buffer);
        return out;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "out of memory while writing a JPEG";
        return std::nullopt;
    }
}

std::optional<std::string> encode_jpeg(const raster& pixels, int quality, std::string* error, int dpi)
{
    if (pixels.empty() ||
        pixels.pixels.size() < static_cast<std::size_t>(pixels.width) * pixels.height * std::max(pixels.channels, 0)) {
        if (error)
            *error = "the picture cannot be written as JPEG (empty, malformed or too large)";
        return std::nullopt;
    }
    jpeg_settings settings;
    settings.quality = quality;
    settings.dpi = std::clamp(dpi, 0, 65535);
    return encode_jpeg_rows(pixels.pixels.data(), pixels.width, pixels.height, pixels.channels,
                            static_cast<std::size_t>(pixels.width) * std::max(pixels.channels, 0), settings, error);
}

bool write_jpeg(const raster& pixels, const std::filesystem::path& file, int quality, std::string* error, int dpi)
{
    const auto bytes = encode_jpeg(pixels, quality, error, dpi);
    return bytes && write_file_atomically(file, *bytes, error);
}

std::filesystem::path temporary_beside(const std::filesystem::path& file)
{
    std::random_device seed;
    std::string name = ".";
    name += file.filename().string();
    name += '.';
    name += std::to_string(seed());
    name += ".part";
    return file.parent_path() / name;
}

bool read_whole_file(const std::filesystem::path& file, std::string& bytes)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = std::move(all).str();
    return !in.bad();
}

bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes, std::string* error)
{
    const std::filesystem::path temporary = temporary_beside(file);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            if (error)
                *error = "cannot write " + file.string();
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, file, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        if (error)
            *error = "cannot write " + file.string() + ": " + code.message();
        return false;
    }
    return true;
}

} // namespace engine
