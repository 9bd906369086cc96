#include "engine/photo.h"

#include "engine/picture.h"

#include <Magick++.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <mutex>

namespace engine {

namespace {

void initialise_magick()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// Orientation tags 5 to 8 store the picture turned a quarter.
bool quarter_turned(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Turns a picture upright by its orientation tag and records it as upright.
void turn_upright(Magick::Image& image, int orientation)
{
    switch (orientation) {
    case 2: image.flop(); break;
    case 3: image.rotate(180); break;
    case 4: image.flip(); break;
    case 5: image.flip(); image.rotate(90); break;
    case 6: image.rotate(90); break;
    case 7: image.flip(); image.rotate(-90); break;
    case 8: image.rotate(-90); break;
    default: break;
    }
    // Also rewrites the tag inside the EXIF block, so a viewer does not turn it again.
    if (orientation > 1)
        image.orientation(Magick::TopLeftOrientation);
}

photo_box clamp_box(photo_box box, int width, int height)
{
    box.x = std::clamp(box.x, 0, std::max(0, width - 1));
    box.y = std::clamp(box.y, 0, std::max(0, height - 1));
    box.width = std::clamp(box.width, 1, width - box.x);
    box.height = std::clamp(box.height, 1, height - box.y);
    return box;
}

std::string encode_jpeg_blob(Magick::Image image, int quality, bool keep_exif)
{
    image.magick("JPEG");
    image.quality(static_cast<unsigned>(std::clamp(quality, 1, 100)));
    image.interlaceType(Magick::NoInterlace);
    if (!keep_exif) {
        image.profile("EXIF", Magick::Blob());
        image.profile("IPTC", Magick::Blob());
        image.profile("XMP", Magick::Blob());
    }
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

} // namespace

void set_picture_threads(int threads)
{
    initialise_magick();
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, static_cast<unsigned long>(std::max(1, threads)));
}

prepared_photo prepare_photo(const photo_request& request)
{
    initialise_magick();
    prepared_photo out;
    const std::string name = request.file.filename().string();
    const auto failed = [&](const std::string& why) {
        out.ok = false;
        out.jpeg.clear();
        out.error = name + ": " + why;
        return out;
    };
    std::error_code code;
    const auto file_size = std::filesystem::file_size(request.file, code);
    if (code)
        return failed("the file cannot be read");
    if (file_size == 0)
        return failed("the file is empty");
    try {
        Magick::Image probe;
        probe.ping(request.file.string()); // the header only
        const int file_w = static_cast<int>(probe.columns()), file_h = static_cast<int>(probe.rows());
        if (file_w < 1 || file_h < 1)
            return failed("no picture could be read from it");
        // A ping leaves the orientation unset; the EXIF block it read holds the tag.
        int orientation = static_cast<int>(probe.orientation());
        if (orientation == 0)
            orientation = std::atoi(probe.attribute("EXIF:Orientation").c_str());
        if (orientation < 0 || orientation > 8)
            orientation = 0;
        const bool jpeg = probe.magick() == "JPEG";
        const bool quarter = quarter_turned(orientation);
        const int up_w = quarter ? file_h : file_w;
        const int up_h = quarter ? file_w : file_h;
        out.source_width = up_w;
        out.source_height = up_h;
        const photo_box box = clamp_box(request.part ? request.part(up_w, up_h) : photo_box{0, 0, up_w, up_h}, up_w, up_h);
        const bool whole = box.x == 0 && box.y == 0 && box.width == up_w && box.height == up_h;
        const bool fits = (request.target_width <= 0 || request.target_width >= box.width) &&
                          (request.target_height <= 0 || request.target_height >= box.height);

        // How far the part may be scaled down and still cover the target; libjpeg decodes at
        // 1/2, 1/4 or 1/8 of the size, the smallest step not below the hint.
        double factor = 1;
        if (request.target_width > 0 && request.target_height > 0)
            factor = std::min(1.0, std::max(static_cast<double>(request.target_width) / box.width,
                                            static_cast<double>(request.target_height) / box.height));
        const bool hinted = jpeg && factor < 1 && request.copy_to.empty();
        const bool original = jpeg && orientation <= 1 && whole && fits && request.copy_to.empty();
        double step = 1;
        if (original)
            step = 0.125;
        else if (hinted)
            while (step / 2 >= factor && step > 0.125)
                step /= 2;
        // What this preparation holds at its peak: the file, the decoded pixels (16 bits a
        // sample, four samples) and the smaller scaled copy made from them.
        const std::size_t memory = static_cast<std::size_t>(file_size) +
                                   static_cast<std::size_t>(std::ceil(file_w * step) * std::ceil(file_h * step)) * 12;
        struct budget_hold {
            const photo_request& r;
            std::size_t bytes;
            budget_hold(const photo_request& request, std::size_t b) : r(request), bytes(b)
            {
                if (r.acquire)
                    r.acquire(bytes);
            }
            ~budget_hold()
            {
                if (r.release)
                    r.release(bytes);
            }
        } hold(request, memory);

        std::string bytes;
        if (!read_whole_file(request.file, bytes))
            return failed("the file cannot be read");
        Magick::Image image;
        if (original || hinted)
            image.size(Magick::Geometry(static_cast<unsigned>(std::max(1.0, std::ceil(file_w * (original ? step : factor)))),
                                        static_cast<unsigned>(std::max(1.0, std::ceil(file_h * (original ? step : factor))))));
        try {
            Magick::Blob blob(bytes.data(), bytes.size());
            if (!original)
                std::string().swap(bytes); // the blob holds the data now
            image.read(blob);
        } catch (const Magick::Warning& e) {
            // A truncated or corrupt file decodes partly; a page must never show half a photo.
            return failed(std::string("the picture is damaged (") + e.what() + ")");
        }
        if (image.columns() == 0 || image.rows() == 0)
            return failed("no picture could be decoded");

        // Nothing to change: the file's own bytes go into the PDF (the small decode above
        // made sure they are a whole picture).
        if (original) {
            out.ok = true;
            out.original = true;
            out.jpeg = std::move(bytes);
            out.width = up_w;
            out.height = up_h;
            return out;
        }

        const auto target = [&](int w, int h) {
            return std::pair<int, int>{request.target_width > 0 ? std::min(request.target_width, w) : w,
                                       request.target_height > 0 ? std::min(request.target_height, h) : h};
        };
        // An area-averaging scale: what a downscale needs, in a fraction of the time and
        // memory of a windowed filter (the decoder has already made the coarse step).
        const auto scale_to = [&](int w, int h) {
            if (w == static_cast<int>(image.columns()) && h == static_cast<int>(image.rows()))
                return;
            Magick::Geometry size(static_cast<unsigned>(w), static_cast<unsigned>(h));
            size.aspect(true);
            image.scale(size);
        };
        if (whole && request.copy_to.empty()) {
            // Scaled before it is turned: the turn then moves the fewest pixels.
            const int dec_up_w = static_cast<int>(quarter ? image.rows() : image.columns());
            const int dec_up_h = static_cast<int>(quarter ? image.columns() : image.rows());
            const auto [w, h] = target(dec_up_w, dec_up_h);
            scale_to(quarter ? h : w, quarter ? w : h);
            turn_upright(image, orientation);
        } else {
            turn_upright(image, orientation);
            // The part, in the pixels actually decoded.
            const double sx = static_cast<double>(image.columns()) / up_w;
            const double sy = static_cast<double>(image.rows()) / up_h;
            const photo_box part = clamp_box({static_cast<int>(std::floor(box.x * sx)), static_cast<int>(std::floor(box.y * sy)),
                                              static_cast<int>(std::lround(box.width * sx)),
                                              static_cast<int>(std::lround(box.height * sy))},
                                             static_cast<int>(image.columns()), static_cast<int>(image.rows()));
            if (part.x != 0 || part.y != 0 || part.width != static_cast<int>(image.columns()) ||
                part.height != static_cast<int>(image.rows())) {
                image.crop(Magick::Geometry(static_cast<unsigned>(part.width), static_cast<unsigned>(part.height),
                                            static_cast<unsigned>(part.x), static_cast<unsigned>(part.y)));
                image.page(Magick::Geometry(0, 0, 0, 0));
            }
            if (!request.copy_to.empty()) {
                try {
                    const std::string copy = encode_jpeg_blob(image, request.quality, true);
                    std::string error;
                    if (!write_file_atomically(request.copy_to, copy, &error))
                        out.copy_error = error;
                } catch (const std::exception& e) {
                    out.copy_error = e.what();
                }
            }
            const auto [w, h] = target(static_cast<int>(image.columns()), static_cast<int>(image.rows()));
            scale_to(w, h);
        }
        if (image.matte()) {
            Magick::Image paper(Magick::Geometry(image.columns(), image.rows()), Magick::Color("white"));
            paper.composite(image, 0, 0, Magick::OverCompositeOp);
            paper.matte(false);
            // The paper takes the picture's profile along.
            paper.iccColorProfile(image.iccColorProfile());
            image = paper;
        }
        out.jpeg = encode_jpeg_blob(image, request.quality, false);
        out.width = static_cast<int>(image.columns());
        out.height = static_cast<int>(image.rows());
        out.ok = !out.jpeg.empty();
        if (!out.ok)
            return failed("the picture could not be encoded");
        return out;
    } catch (const std::exception& e) {
        return failed(e.what());
    } catch (...) {
        return failed("unknown image library error");
    }
}

} // namespace engine
