#pragma once
// GraphicsMagick, loaded the first time a picture needs it.
//
// The picture library brings some thirty libraries of its own (HEIF, JPEG XL, WMF, TIFF,
// WebP and what they need), and loading them, with their start-up code, was a large part
// of every start of the program; most runs never decode a picture. So
// the library is not linked into the program: a module of the engine's own, which alone
// includes Magick++, is opened on first use and speaks through the interface below. It is
// engine-internal: `picture` and `prepare_photo` are the API the rest of the program uses.
//
// Every call catches what the library throws: a warning (a recoverable oddity in the data)
// keeps the operation's result and says so, an error gives its message.
#include "engine/picture.h"

#include <cstddef>
#include <memory>
#include <string>

namespace engine::magick {

enum class outcome { ok, warned, failed };

struct result {
    outcome how = outcome::ok;
    std::string message; // the library's words, for a warning or an error

    bool ok() const { return how == outcome::ok; }
};

/// One image, as Magick::Image holds it (copies share pixels until one side changes them).
class image {
public:
    virtual ~image() = default;
    virtual std::unique_ptr<image> copy() const = 0;

    virtual result read_file(const std::string& file) = 0;
    /// The header only: size, format, resolution and attributes, no pixels.
    virtual result ping_file(const std::string& file) = 0;
    virtual result ping_blob(const void* data, std::size_t size) = 0;
    /// `frame` picks one image of several, from 0; a size hint above 0 lets the decoder
    /// scale down on the way (JPEG's DCT scaling). `handed_over`, when given, holds the data
    /// and is emptied (its memory freed) as soon as the library has its own copy.
    virtual result read_blob(const void* data, std::size_t size, int frame, int hint_width, int hint_height,
                             std::string* handed_over = nullptr) = 0;
    /// `map` names the samples of a pixel ("RGB", "CMYK", "I"); 8 bits a sample.
    virtual result read_pixels(int width, int height, const char* map, const void* pixels, bool grey) = 0;

    /// Encoded in the image's own format, or in `format` ("JPEG", "PNG", ...) when it is not
    /// empty (the image keeps its own format).
    virtual result encode(const std::string& format, std::string& out) = 0;
    /// Encoded as a JPEG of `quality`, not interlaced; without its EXIF, IPTC and XMP blocks
    /// unless `keep_metadata`. The image itself is left as it is.
    virtual result encode_jpeg(int quality, bool keep_metadata, std::string& out) = 0;
    /// Copies the pixels out, 8 bits a sample in `map`'s order, into `out`.
    virtual result export_pixels(int width, int height, const char* map, void* out) = 0;

    virtual int columns() const = 0;
    virtual int rows() const = 0;
    virtual double x_resolution() const = 0; // pixels per inch, whatever unit the file used
    virtual double y_resolution() const = 0;
    virtual int orientation() const = 0; // the decoded tag; 0 when none was set
    virtual std::string attribute(const std::string& name) = 0;
    virtual std::string format() const = 0;
    virtual image_space color_space() const = 0;
    virtual bool has_alpha() const = 0;
    virtual int quality() const = 0;

    virtual result set_resolution(double x, double y) = 0; // pixels per inch
    virtual result set_quality(int quality) = 0;
    virtual result set_upright() = 0; // the orientation tag (and EXIF's) made top-left
    virtual result flip() = 0;        // top to bottom
    virtual result flop() = 0;        // left to right
    virtual result rotate(double degrees) = 0;
    /// Cut to the rectangle, with no canvas offset left behind.
    virtual result crop(int width, int height, int x, int y) = 0;
    /// To exactly width x height: `filtered` resizes with the library's windowed filter,
    /// otherwise it scales by averaging areas.
    virtual result resize(int width, int height, bool filtered) = 0;
    /// Painted over white paper, which takes the image's ICC profile along; no alpha left.
    virtual result flatten_on_white() = 0;
};

class library {
public:
    virtual ~library() = default;
    virtual std::unique_ptr<image> make_image() = 0;
    /// How many threads the library may use inside one operation.
    virtual void set_threads(int threads) = 0;
};

/// The library, opened and set up on the first call (from any thread); nullptr, with the
/// reason in `error`, when its module cannot be opened.
library* get(std::string* error = nullptr);

} // namespace engine::magick

/// The module's one entry point: the library object, set up once.
extern "C" engine::magick::library* vexa_magick_library();
