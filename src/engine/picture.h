#pragma once
// Pictures through GraphicsMagick: decode JPEG, PNG and TIFF; read size, resolution,
// colour space and orientation; flip, rotate, crop and scale; encode.
//
// A picture is not shared between threads. Nothing throws: failures return false or an
// empty result and set last_error().
#include "engine/file_beside.h" // temporary_beside
#include "engine/raster.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <string_view>

namespace engine {

enum class image_space { unknown = 0, gray = 1, rgb = 2, cmyk = 3 };

class picture {
public:
    picture();
    ~picture();
    picture(const picture&); // an independent copy
    picture& operator=(const picture&);
    picture(picture&&) noexcept;
    picture& operator=(picture&&) noexcept;

    bool read(const std::filesystem::path& file);
    /// `frame` picks one image of a file that holds several (a multi-page TIFF), from 0.
    bool read_memory(std::string_view encoded, int frame = 0);
    bool from_raster(const raster& pixels);

    bool empty() const;
    int width() const;
    int height() const;
    double x_resolution() const; // pixels per inch; 0 when the file records none
    double y_resolution() const;
    void set_resolution(double x, double y);
    int orientation() const; // EXIF orientation 1 to 8; 0 when none is recorded
    image_space color_space() const;
    bool has_alpha() const;
    std::string format() const; // "JPEG", "PNG", "TIFF", ...

    void flip();                                    // mirrors top to bottom
    void rotate(double degrees);                    // clockwise; negative turns anticlockwise
    bool crop(int width, int height, int x, int y); // offsets from the top-left pixel
    bool scale(int width, int height);              // to exactly width x height pixels
    void set_quality(int quality);                  // JPEG quality 1 to 100 for later encoding
    int quality() const;

    /// Encodes into a file; the format follows the extension (".jpg": JPEG). The file is
    /// written under a temporary name and renamed, so a failure leaves any old file whole.
    bool write(const std::filesystem::path& file);
    /// Encodes in the picture's own format (that of the data it was decoded from), or in
    /// `format` ("JPEG", "PNG", ...) when given.
    std::optional<std::string> encode(std::string_view format = {});

    /// The pixels in the picture's own space (grey, RGB or CMYK), alpha dropped.
    std::optional<raster> pixels();
    /// The alpha channel (255 opaque), empty when the picture has none.
    std::optional<raster> alpha();

    const std::string& last_error() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

/// What a picture file's header tells, without decoding its pixels, for the picture as it
/// is shown: a quarter turn of its orientation tag swaps width and height and the two
/// resolutions. Only JPEG, PNG and TIFF files are read, known by their first bytes
/// whatever their name; anything else is refused before any decoder sees it.
struct picture_info {
    bool ok = false;
    int width = 0, height = 0;          // pixels across and down as shown
    double x_resolution = 0;            // pixels per inch across as shown; 0 when none is recorded
    double y_resolution = 0;
    int orientation = 0;                // the tag, 1 to 8; 0 when none is recorded
    std::string format;                 // "JPEG", "PNG" or "TIFF"
    std::string error;                  // why it could not be read
};
picture_info read_picture_info(const std::filesystem::path& file);

/// Why no picture can be read or written at all (the picture library cannot be loaded);
/// empty when pictures can be.
std::string picture_library_error();

/// Colour space of an image file from its header, without decoding the pixels.
image_space probe_color_space(const std::filesystem::path& file);

/// Encodes a raster as a JPEG (grey, RGB or CMYK as the raster is; CMYK stored inverted with
/// an Adobe marker, as Adobe applications write it). A `dpi` above 0 is recorded in the file.
std::optional<std::string> encode_jpeg(const raster& pixels, int quality, std::string* error, int dpi = 0);
/// How `encode_jpeg_rows` encodes: quality 1 to 100, a resolution recorded when above 0, an
/// ICC profile embedded when given, and colour kept at full resolution (no chroma halving).
struct jpeg_settings {
    int quality = 90;
    int dpi = 0;
    std::string_view icc;
    bool full_chroma = false;
    bool ycc = false;      // three samples a pixel are Y, Cb, Cr (as JPEG stores colour), not RGB
    bool fast_dct = false; // libjpeg's fast integer DCT (a quarter less time; less exact at low quantisation)
};
/// Encodes `height` rows of `width` x `channels` samples (grey, RGB or CMYK as for
/// `encode_jpeg`), each row `stride` bytes after the one before.
std::optional<std::string> encode_jpeg_rows(const std::uint8_t* pixels, int width, int height, int channels,
                                            std::size_t stride, const jpeg_settings& settings, std::string* error);
/// The row `y` of a picture being encoded, asked for once each, in order from the top; it
/// stays valid until the next is asked for.
using jpeg_row_source = std::function<const std::uint8_t*(int y)>;
/// Encodes `height` rows of `width` x `channels` samples that `rows` makes as they are needed.
std::optional<std::string> encode_jpeg_rows(int width, int height, int channels, const jpeg_row_source& rows,
                                            const jpeg_settings& settings, std::string* error);
/// A YCbCr picture given as its three planes, for `encode_jpeg_planes`: Y at the picture's
/// size, Cb and Cr at its width divided by `luma_h` and its height by `luma_v` (1 or 2 each,
/// rounded up), as JPEG stores colour at that subsampling.
struct jpeg_planes {
    int luma_h = 1;
    int luma_v = 1;
    /// Writes row `y` of `plane` (0 Y, 1 Cb, 2 Cr) to `into`, which has room for the plane's
    /// width and one sample more; each row of each plane is asked for once, in order from the
    /// top of its plane.
    std::function<void(int plane, int y, std::uint8_t* into)> rows;
};
/// Encodes `width` x `height` pixels from their planes as they are (no colour conversion, no
/// subsampling by the encoder); `settings.full_chroma` and `settings.ycc` do not apply.
std::optional<std::string> encode_jpeg_planes(int width, int height, const jpeg_planes& planes,
                                              const jpeg_settings& settings, std::string* error);
/// Writes a raster as a JPEG file (temporary name, then renamed). `refused` (optional)
/// gets the system's reason when the file could not be written (a full disk).
bool write_jpeg(const raster& pixels, const std::filesystem::path& file, int quality, std::string* error, int dpi = 0,
                std::error_code* refused = nullptr);


/// Reads a whole file into `bytes`; false when it cannot be read.
bool read_whole_file(const std::filesystem::path& file, std::string& bytes);

/// Writes bytes to a file through a temporary file in the same folder and a rename.
/// `refused` (optional) gets the system's reason when it could not (a full disk).
bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                           std::error_code* refused = nullptr);

} // namespace engine
