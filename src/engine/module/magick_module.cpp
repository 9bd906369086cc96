// The picture library's module: engine::magick's interface over Magick++. Built as a
// module of its own and opened by engine::magick::get() the first time a picture is needed.
#include "engine/jpeg_markers.h"
#include "engine/magick.h"

#include <Magick++.h>

#include <algorithm>

namespace engine::magick {

namespace {

// Runs a GraphicsMagick operation and says how it ended.
template <typename F>
result guarded(F&& operation)
{
    result r;
    try {
        // A throw ends the operation at the statement that threw, so the later steps of a lambda
        // do not run. Magick::Warning is itself a std::exception, so its handler has to stay
        // first; below the general one, each warning would be reported as failed.
        operation();
    } catch (const Magick::Warning& e) {
        r.how = outcome::warned;
        r.message = e.what();
    } catch (const std::exception& e) {
        r.how = outcome::failed;
        r.message = e.what();
    } catch (...) {
        r.how = outcome::failed;
        r.message = "unknown image library error";
    }
    return r;
}

// A resolution as pixels per inch, whatever unit the file stored it in.
double per_inch(const MagickLib::Image* image, double value)
{
    // 100 pixels per centimetre become 254 per inch. A value whose unit is undefined passes
    // through unchanged, as if it were per inch.
    return image->units == MagickLib::PixelsPerCentimeterResolution ? value * 2.54 : value;
}

// The library takes the samples of every CMYK JPEG as stored inverted, as Adobe's marker
// says they are; a file without that marker holds its inks as they are, so its samples are
// turned back.
void keep_uninverted_inks(Magick::Image& image, const engine::jpeg_markers::head& head)
{
    // Without a frame header the scan did not get through the file, and a missing Adobe marker
    // proves nothing, so the samples stay as decoded. Otherwise an ink stored as 0 has come out of
    // the decoder as full, and negating makes it 0 again.
    if (image.magick() == "JPEG" && image.colorSpace() == Magick::CMYKColorspace && head.frame && !head.adobe)
        image.negate();
}

// Holds one Magick::Image by value and changes it in place. The methods that return a result run
// inside guarded(), which turns an exception into a value for the caller on the other side of the
// module.
class magick_image final : public image {
public:
    magick_image() = default;
    explicit magick_image(const Magick::Image& other) : image_(other) {}

    std::unique_ptr<image> copy() const override { return std::make_unique<magick_image>(image_); }

    result read_file(const std::string& file) override
    {
        return guarded([&] {
            image_.subRange(1); // the first image alone, as read_blob reads it
            image_.read(file);
            // Comes after the read, since the format and colour space it tests are known only
            // then. The scan opens the file a second time but reads just the segment headers.
            keep_uninverted_inks(image_, engine::jpeg_markers::scan(std::filesystem::path(file)));
        });
    }
    result ping_file(const std::string& file) override
    {
        return guarded([&] { image_.ping(file); });
    }
    result ping_blob(const void* data, std::size_t size) override
    {
        return guarded([&] { image_.ping(Magick::Blob(data, size)); });
    }
    result read_blob(const void* data, std::size_t size, int frame, int hint_width, int hint_height,
                     std::string* handed_over) override
    {
        return guarded([&] {
            // The decoder looks at the size while it reads, so the hint has to be set before
            // read(); one side alone is ignored.
            if (hint_width > 0 && hint_height > 0)
                image_.size(Magick::Geometry(static_cast<unsigned>(hint_width), static_cast<unsigned>(hint_height)));
            // Scanned before the handover below: `data` may point into `handed_over`, whose memory
            // is gone once that is emptied.
            const engine::jpeg_markers::head head = engine::jpeg_markers::scan(data, size);
            Magick::Blob blob(data, size);
            // Swapping with a temporary frees the buffer, where clear() would keep its capacity,
            // so the encoded data is not held twice during decoding.
            if (handed_over != nullptr)
                std::string().swap(*handed_over); // the blob holds the data now
            // One image is read, also the first: the library would otherwise decode every
            // page of a file of several and keep the first.
            image_.subImage(static_cast<unsigned>(std::max(frame, 0)));
            // With `frame` 2 the pair asks for the third image and no more; a negative frame
            // counts as 0.
            image_.subRange(1);
            image_.read(blob);
            keep_uninverted_inks(image_, head);
        });
    }
    result read_pixels(int width, int height, const char* map, const void* pixels, bool grey) override
    {
        return guarded([&] {
            // The samples are packed without padding between rows: 10 x 4 pixels in "RGB" take 120
            // bytes, which the caller must provide, as nothing here can check it.
            image_.read(static_cast<unsigned>(width), static_cast<unsigned>(height), map, Magick::CharPixel, pixels);
            if (grey)
                image_.type(Magick::GrayscaleType);
        });
    }

    result encode(const std::string& format, std::string& out) override
    {
        Magick::Blob blob;
        result r = guarded([&] {
            if (format.empty()) {
                image_.write(&blob);
            } else {
                Magick::Image copy = image_; // the image keeps its own format
                copy.magick(format);
                copy.write(&blob);
            }
        });
        // Runs after a failure too: `out` loses its former contents and is empty if nothing was
        // written, so the result has to be looked at before the data.
        out.assign(static_cast<const char*>(blob.data()), blob.length());
        return r;
    }
    result encode_jpeg(int quality, bool keep_metadata, std::string& out) override
    {
        Magick::Blob blob;
        result r = guarded([&] {
            Magick::Image copy = image_;
            copy.magick("JPEG");
            // 0 becomes 1 and 150 becomes 100. Clamping comes before the cast, which would turn a
            // negative number into a huge one.
            copy.quality(static_cast<unsigned>(std::clamp(quality, 1, 100)));
            copy.interlaceType(Magick::NoInterlace);
            // Setting an empty blob removes a profile. The ICC profile is not among these, so the
            // colours keep their meaning.
            if (!keep_metadata) {
                copy.profile("EXIF", Magick::Blob());
                copy.profile("IPTC", Magick::Blob());
                copy.profile("XMP", Magick::Blob());
            }
            copy.write(&blob);
        });
        out.assign(static_cast<const char*>(blob.data()), blob.length());
        return r;
    }
    result export_pixels(int width, int height, const char* map, void* out) override
    {
        return guarded([&] {
            // Takes the rectangle from the top left corner without scaling; `out` needs room for
            // width x height x the letters of `map`, in bytes.
            image_.write(0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), map, Magick::CharPixel, out);
        });
    }

    int columns() const override { return static_cast<int>(image_.columns()); }
    int rows() const override { return static_cast<int>(image_.rows()); }
    double x_resolution() const override
    {
        const MagickLib::Image* raw = image_.constImage();
        return raw ? per_inch(raw, raw->x_resolution) : 0;
    }
    double y_resolution() const override
    {
        const MagickLib::Image* raw = image_.constImage();
        return raw ? per_inch(raw, raw->y_resolution) : 0;
    }
    int orientation() const override { return static_cast<int>(image_.orientation()); }
    std::string attribute(const std::string& name) override { return image_.attribute(name); }
    std::string format() const override { return image_.magick(); }
    image_space color_space() const override
    {
        const MagickLib::Image* raw = image_.constImage();
        // Nothing has been read or pinged yet, so the colour space would only be a default.
        if (!raw || raw->columns == 0)
            return image_space::unknown;
        if (raw->colorspace == MagickLib::CMYKColorspace)
            return image_space::cmyk;
        // The flag catches grey pictures that are held as RGB. What is neither CMYK nor grey
        // counts as RGB.
        if (raw->colorspace == MagickLib::GRAYColorspace || raw->is_grayscale)
            return image_space::gray;
        return image_space::rgb;
    }
    bool has_alpha() const override { return image_.matte(); }
    int quality() const override { return static_cast<int>(image_.quality()); }

    result set_resolution(double x, double y) override
    {
        return guarded([&] {
            // The unit goes with the numbers: 300 set here is read back as 300 by x_resolution(),
            // where a leftover per-centimetre unit would make it 762.
            image_.resolutionUnits(Magick::PixelsPerInchResolution);
            image_.xResolution(x);
            image_.yResolution(y);
        });
    }
    result set_quality(int quality) override
    {
        return guarded([&] { image_.quality(static_cast<unsigned>(std::clamp(quality, 1, 100))); });
    }
    result set_upright() override
    {
        // Only the tag changes; the pixels are turned by flip(), flop() and rotate().
        return guarded([&] { image_.orientation(Magick::TopLeftOrientation); });
    }
    result flip() override
    {
        return guarded([&] { image_.flip(); });
    }
    result flop() override
    {
        return guarded([&] { image_.flop(); });
    }
    result rotate(double degrees) override
    {
        return guarded([&] { image_.rotate(degrees); });
    }
    result crop(int width, int height, int x, int y) override
    {
        return guarded([&] {
            image_.crop(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                         static_cast<unsigned>(x), static_cast<unsigned>(y)));
            // Cropping keeps the piece's place on the old canvas, and formats such as PNG can
            // store that offset.
            image_.page(Magick::Geometry(0, 0, 0, 0));
        });
    }
    result resize(int width, int height, bool filtered) override
    {
        return guarded([&] {
            Magick::Geometry size(static_cast<unsigned>(width), static_cast<unsigned>(height));
            // Without this the proportions are kept, and 400 x 200 fitted to 100 x 100 would give
            // 100 x 50.
            size.aspect(true); // exactly this size
            if (filtered)
                image_.resize(size);
            else
                image_.scale(size);
        });
    }
    result flatten_on_white() override
    {
        return guarded([&] {
            // Half-transparent black comes out as mid grey. The image is replaced only in the last
            // step, so a throw before it leaves the image as it was. Apart from the ICC profile,
            // properties such as the resolution are then the paper's.
            Magick::Image paper(Magick::Geometry(image_.columns(), image_.rows()), Magick::Color("white"));
            paper.composite(image_, 0, 0, Magick::OverCompositeOp);
            paper.matte(false);
            paper.iccColorProfile(image_.iccColorProfile());
            image_ = paper;
        });
    }

private:
    Magick::Image image_;
};

class magick_library final : public library {
public:
    // GraphicsMagick must be initialised before its first image is made; images come from
    // make_image(), so this has already run.
    magick_library() { Magick::InitializeMagick(nullptr); }
    std::unique_ptr<image> make_image() override { return std::make_unique<magick_image>(); }
    void set_threads(int threads) override
    {
        // The limit holds for the whole process, not for one image; 0 or less means one thread.
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, static_cast<unsigned long>(std::max(1, threads)));
    }
};

} // namespace

} // namespace engine::magick

// C linkage keeps the name unmangled, since get() looks it up as a string, and default visibility
// keeps it exported.
extern "C" __attribute__((visibility("default"))) engine::magick::library* vexa_magick_library()
{
    // Built on the first call, once even when several threads arrive together. The module owns it,
    // so callers must not delete it.
    static engine::magick::magick_library library;
    return &library;
}
