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
    std::string bytes;
    if (!read_whole_file(request.file, bytes))
        return failed("the file cannot be read");
    if (bytes.empty())
        return failed("the file is empty");
    try {
        Magick::Blob blob(bytes.data(), bytes.size());
        Magick::Image probe;
        probe.ping(blob);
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
        const int up_w = quarter_turned(orientation) ? file_h : file_w;
        const int up_h = quarter_turned(orientation) ? file_w : file_h;
        out.source_width = up_w;
        out.source_height = up_h;
        const photo_box box = clamp_box(request.part ? request.part(up_w, up_h) : photo_box{0, 0, up_w, up_h}, up_w, up_h);
        const bool whole = box.x == 0 && box.y == 0 && box.width == up_w && box.height == up_h;
        const bool fits = (request.target_width <= 0 || request.target_width >= box.width) &&
                          (request.target_height <= 0 || request.target_height >= box.height);

        // Nothing to change: the file's own bytes go into the PDF.
        if (jpeg && orientation <= 1 && whole && fits && request.copy_to.empty()) {
            // Decoded once at an eighth of its size (cheap) so a damaged file never reaches a PDF.
            Magick::Image check;
            check.size(Magick::Geometry(std::max(1u, static_cast<unsigned>(file_w / 8)),
                                        std::max(1u, static_cast<unsigned>(file_h / 8))));
            try {
                check.read(blob);
            } catch (const Magick::Warning& e) {
                return failed(std::string("the picture is damaged (") + e.what() + ")");
            }
            out.ok = true;
            out.original = true;
            out.jpeg = std::move(bytes);
            out.width = up_w;
            out.height = up_h;
            return out;
        }

        // How far the part may be scaled down and still cover the target.
        double factor = 1;
        if (request.target_width > 0 && request.target_height > 0)
            factor = std::min(1.0, std::max(static_cast<double>(request.target_width) / box.width,
                                            static_cast<double>(request.target_height) / box.height));
        Magick::Image image;
        if (jpeg && factor < 1 && request.copy_to.empty()) {
            // libjpeg then decodes at 1/2, 1/4 or 1/8 of the size, never below the hint.
            image.size(Magick::Geometry(static_cast<unsigned>(std::ceil(file_w * factor)),
                                        static_cast<unsigned>(std::ceil(file_h * factor))));
        }
        try {
            image.read(blob);
        } catch (const Magick::Warning& e) {
            // A truncated or corrupt file decodes partly; a page must never show half a photo.
            return failed(std::string("the picture is damaged (") + e.what() + ")");
        }
        if (image.columns() == 0 || image.rows() == 0)
            return failed("no picture could be decoded");
        turn_upright(image, orientation);
        if (image.matte()) {
            Magick::Image paper(Magick::Geometry(image.columns(), image.rows()), Magick::Color("white"));
            paper.composite(image, 0, 0, Magick::OverCompositeOp);
            paper.matte(false);
            // The paper takes the picture's profiles and resolution along.
            paper.iccColorProfile(image.iccColorProfile());
            image = paper;
        }

        // The part, in the pixels actually decoded.
        const double sx = static_cast<double>(image.columns()) / up_w;
        const double sy = static_cast<double>(image.rows()) / up_h;
        const photo_box scaled = clamp_box({static_cast<int>(std::floor(box.x * sx)), static_cast<int>(std::floor(box.y * sy)),
                                            static_cast<int>(std::lround(box.width * sx)),
                                            static_cast<int>(std::lround(box.height * sy))},
                                           static_cast<int>(image.columns()), static_cast<int>(image.rows()));
        if (scaled.x != 0 || scaled.y != 0 || scaled.width != static_cast<int>(image.columns()) ||
            scaled.height != static_cast<int>(image.rows())) {
            image.crop(Magick::Geometry(static_cast<unsigned>(scaled.width), static_cast<unsigned>(scaled.height),
                                        static_cast<unsigned>(scaled.x), static_cast<unsigned>(scaled.y)));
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
        const int want_w = request.target_width > 0 ? std::min<int>(request.target_width, image.columns())
                                                    : static_cast<int>(image.columns());
        const int want_h = request.target_height > 0 ? std::min<int>(request.target_height, image.rows())
                                                     : static_cast<int>(image.rows());
        if (want_w != static_cast<int>(image.columns()) || want_h != static_cast<int>(image.rows())) {
            Magick::Geometry size(static_cast<unsigned>(want_w), static_cast<unsigned>(want_h));
            size.aspect(true);
            image.resize(size);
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
