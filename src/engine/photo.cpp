#include "engine/photo.h"
#include "engine/file_reasons.h"

#include "engine/area_scale.h"
#include "engine/magick.h"
#include "engine/picture.h"

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <optional>
#include <vector>

namespace engine {

namespace {

// A picture operation that did not end cleanly (a warning included) ends the preparation
// with the library's message.
struct picture_failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void must(magick::result r)
{
    if (!r.ok())
        throw picture_failure(r.message);
}

// Orientation tags 5 to 8 store the picture turned a quarter.
bool quarter_turned(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Turns a picture upright by its orientation tag and records it as upright.
void turn_upright(magick::image& image, int orientation)
{
    switch (orientation) {
    case 2: must(image.flop()); break;
    case 3: must(image.rotate(180)); break;
    case 4: must(image.flip()); break;
    case 5: must(image.flip()); must(image.rotate(90)); break;
    case 6: must(image.rotate(90)); break;
    case 7: must(image.flip()); must(image.rotate(-90)); break;
    case 8: must(image.rotate(-90)); break;
    default: break;
    }
    // Also rewrites the tag inside the EXIF block, so a viewer does not turn it again.
    if (orientation > 1)
        must(image.set_upright());
}

photo_box clamp_box(photo_box box, int width, int height)
{
    box.x = std::clamp(box.x, 0, std::max(0, width - 1));
    box.y = std::clamp(box.y, 0, std::max(0, height - 1));
    box.width = std::clamp(box.width, 1, width - box.x);
    box.height = std::clamp(box.height, 1, height - box.y);
    return box;
}

std::string encode_jpeg_blob(magick::image& image, int quality, bool keep_exif)
{
    std::string bytes;
    must(image.encode_jpeg(quality, keep_exif, bytes));
    return bytes;
}

// ---- JPEG photographs straight through libjpeg: decoded in the DCT domain at the smallest
// scale that covers the target, at 8 bits a sample, brought to the target by an area
// average and encoded once, row by row as the average makes them. Grey and RGB files
// without a copy to write come this way (a picture stored turned is turned upright after
// the decoding); the rest goes through the picture library below. A YCbCr photo stored
// upright goes as its three planes, from the decoder to the encoder: no colour samples are
// upsampled, interleaved, separated again and subsampled again on the way.

// libjpeg reports errors by longjmp from error_exit; everything the decoder changes lives in
// this structure, which the caller owns.
struct jpeg_reader {
    jpeg_decompress_struct info;
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
    bool warned;
    std::FILE* file;
    // The file is read in large pieces: libjpeg's fast Huffman decoding needs a few
    // kilobytes ahead in its buffer, which its own 4 KiB file reader seldom has.
    jpeg_source_mgr source;
    JOCTET* buffer; // owned by the caller
    std::size_t buffer_size;
};

jpeg_reader* reader_of(j_common_ptr info)
{
    return reinterpret_cast<jpeg_reader*>(reinterpret_cast<char*>(info) - offsetof(jpeg_reader, info));
}

[[noreturn]] void reader_failed(j_common_ptr info)
{
    (*info->err->format_message)(info, reader_of(info)->message);
    std::longjmp(reader_of(info)->jump, 1);
}

// Warnings about a header's oddities that leave every pixel whole: a JFIF revision the
// library does not know, an unknown Adobe transform code, a broken ICC marker (the profile
// is not used), scan parameters a sequential file should not have.
bool harmless(int code)
{
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC || code == JWRN_NOT_SEQUENTIAL;
}

// Any other warning means corrupt or missing data: the first one is kept, the picture counts
// as damaged.
void reader_warned(j_common_ptr info, int level)
{
    auto* reader = reader_of(info);
    if (level < 0 && !reader->warned && !harmless(info->err->msg_code)) {
        reader->warned = true;
        (*info->err->format_message)(info, reader->warning);
    }
}

jpeg_reader* reader_of(j_decompress_ptr info)
{
    return reader_of(reinterpret_cast<j_common_ptr>(info));
}

void source_started(j_decompress_ptr) {}
void source_ended(j_decompress_ptr) {}

boolean source_filled(j_decompress_ptr info)
{
    auto* reader = reader_of(info);
    std::size_t got = std::fread(reader->buffer, 1, reader->buffer_size, reader->file);
    if (got == 0) {
        // As libjpeg's own reader does at the end of a cut file: warn and end the picture.
        WARNMS(info, JWRN_JPEG_EOF);
        reader->buffer[0] = 0xFF;
        reader->buffer[1] = JPEG_EOI;
        got = 2;
    }
    reader->source.next_input_byte = reader->buffer;
    reader->source.bytes_in_buffer = got;
    return TRUE;
}

void source_skipped(j_decompress_ptr info, long bytes)
{
    auto& source = reader_of(info)->source;
    while (bytes > 0 && static_cast<std::size_t>(bytes) > source.bytes_in_buffer) {
        bytes -= static_cast<long>(source.bytes_in_buffer);
        source_filled(info);
    }
    if (bytes > 0) {
        source.next_input_byte += bytes;
        source.bytes_in_buffer -= static_cast<std::size_t>(bytes);
    }
}

enum class decoded { done, other_path, failed };

// The decoding scale: n/8 with the smallest n whose scale still covers `factor`.
int eighths_for(double factor)
{
    int n = 1;
    while (n < 8 && n / 8.0 < factor)
        ++n;
    return n;
}

// A YCbCr photo decoded as its planes, each at the size libjpeg decodes it at (the colour
// planes at the file's subsampling, or larger where libjpeg's scaled inverse DCT brings
// them up), and the part of each that `box` covers.
struct ycc_planes {
    bool used = false;
    int luma_h = 1, luma_v = 1; // the file's subsampling: Y's factors (Cb's and Cr's are 1)
    struct plane {
        const std::uint8_t* samples = nullptr; // the part's top-left sample
        std::size_t stride = 0;
        int width = 0, height = 0; // of the part
    } part[3];
    std::vector<std::uint8_t>* storage[3] = {}; // owned by the caller
};

// The file's subsampling when its planes can be decoded raw: Y at 1 or 2 x 1 or 2, Cb and
// Cr at 1 x 1 (what cameras and nearly every program write).
bool plain_subsampling(const jpeg_decompress_struct& info)
{
    const jpeg_component_info* comp = info.comp_info;
    return comp[0].h_samp_factor <= 2 && comp[0].v_samp_factor <= 2 && comp[1].h_samp_factor == 1 &&
           comp[1].v_samp_factor == 1 && comp[2].h_samp_factor == 1 && comp[2].v_samp_factor == 1;
}

// The part `box` (full-size pixels of a full_w x full_h picture) in pixels decoded at dec_w x dec_h.
photo_box part_decoded(photo_box box, int full_w, int full_h, int dec_w, int dec_h)
{
    const double sx = static_cast<double>(dec_w) / full_w;
    const double sy = static_cast<double>(dec_h) / full_h;
    return clamp_box({static_cast<int>(std::floor(box.x * sx)), static_cast<int>(std::floor(box.y * sy)),
                      static_cast<int>(std::lround(box.width * sx)), static_cast<int>(std::lround(box.height * sy))},
                     dec_w, dec_h);
}

// Reads the rows of MCUs down to the part's last row (in Y rows) into the planes, from the
// row of MCUs that holds its first; false when the file ends before. Called with the
// decoder started for raw planes; nothing here needs destroying after a jump out of libjpeg.
bool read_planes(jpeg_reader* r, photo_box part, ycc_planes& planes)
{
    jpeg_decompress_struct& info = r->info;
    const int lines = info.max_v_samp_factor * info.min_DCT_scaled_size; // Y rows per row of MCUs
    const int first = part.y / lines, last = (part.y + part.height - 1) / lines;
    JSAMPROW rows[3][2 * 16];
    JSAMPARRAY arrays[3];
    std::size_t strides[3];
    int counts[3];
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        counts[c] = comp.v_samp_factor * comp.DCT_scaled_size;
        strides[c] = static_cast<std::size_t>(comp.width_in_blocks) * comp.DCT_scaled_size;
        planes.storage[c]->resize(strides[c] * counts[c] * (last - first + 1));
        arrays[c] = rows[c];
    }
    for (int mcu_row = 0; mcu_row <= last; ++mcu_row) {
        for (int c = 0; c < 3; ++c) {
            // The rows above the part's first row of MCUs are decoded over it.
            std::uint8_t* at = planes.storage[c]->data() +
                               strides[c] * counts[c] * static_cast<std::size_t>(std::max(0, mcu_row - first));
            for (int i = 0; i < counts[c]; ++i)
                rows[c][i] = at + strides[c] * i;
        }
        if (jpeg_read_raw_data(&info, arrays, static_cast<JDIMENSION>(lines)) == 0)
            return false;
        if (r->warned)
            return true; // damaged: the rest is not worth decoding
    }
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        // The part in this plane: the Y part's edges where the plane's samples are.
        const int dec_w = static_cast<int>(comp.downsampled_width), dec_h = static_cast<int>(comp.downsampled_height);
        const double sx = static_cast<double>(dec_w) / static_cast<int>(info.output_width);
        const double sy = static_cast<double>(dec_h) / static_cast<int>(info.output_height);
        photo_box in_plane = c == 0 ? part
                                    : clamp_box({static_cast<int>(std::floor(part.x * sx)),
                                                 static_cast<int>(std::floor(part.y * sy)),
                                                 std::max(1, static_cast<int>(std::lround(part.width * sx))),
                                                 std::max(1, static_cast<int>(std::lround(part.height * sy)))},
                                                dec_w, dec_h);
        const int top = first * counts[c];
        in_plane.y = std::max(in_plane.y, top);
        in_plane.height = std::min(in_plane.height, (last + 1) * counts[c] - in_plane.y);
        planes.part[c] = {planes.storage[c]->data() + strides[c] * static_cast<std::size_t>(in_plane.y - top) +
                              static_cast<std::size_t>(in_plane.x),
                          strides[c], in_plane.width, in_plane.height};
    }
    return true;
}

// Decodes `file` at n/8 of its size and keeps `box` (in full-size pixels) of it, as the
// decoder's scale rounds it, into `out`; the file's ICC profile goes to `icc`. A picture in
// another colour space than grey or RGB is left to the other path. A colour picture stored
// as YCbCr (nearly every photo) stays YCbCr (`ycc`): it is encoded so again, and averaging
// commutes with the conversion, so turning it to RGB and back would only cost time.
//
// `averaged_down`: the part is brought down by at least a tenth afterwards, so its colour
// samples (stored at half the resolution in most photos) are repeated, not interpolated, on
// their way to full resolution: the average blends them anyway, and libjpeg then decodes
// them at their own size and upsamples them together with the colour conversion.
//
// `planes` (when given): a YCbCr picture of a plain subsampling is decoded as its planes
// there instead (`planes->used`), neither upsampled nor interleaved.
decoded decode_jpeg_part(jpeg_reader* r, int eighths, photo_box box, int full_w, int full_h, bool averaged_down,
                         raster& out, std::string& icc, std::vector<unsigned char>& row, bool& ycc,
                         ycc_planes* planes = nullptr)
{
    r->info.err = jpeg_std_error(&r->manager);
    r->manager.error_exit = reader_failed;
    r->manager.emit_message = reader_warned;
    if (setjmp(r->jump)) {
        jpeg_destroy_decompress(&r->info);
        return decoded::failed;
    }
    jpeg_create_decompress(&r->info);
    r->source.init_source = source_started;
    r->source.fill_input_buffer = source_filled;
    r->source.skip_input_data = source_skipped;
    r->source.resync_to_restart = jpeg_resync_to_restart;
    r->source.term_source = source_ended;
    r->source.next_input_byte = nullptr;
    r->source.bytes_in_buffer = 0;
    r->info.src = &r->source;
    jpeg_save_markers(&r->info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&r->info, TRUE);
    const J_COLOR_SPACE space = r->info.jpeg_color_space;
    if (r->info.data_precision != 8 || !(space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB) ||
        r->info.num_components != (space == JCS_GRAYSCALE ? 1 : 3) ||
        static_cast<int>(r->info.image_width) != full_w || static_cast<int>(r->info.image_height) != full_h) {
        jpeg_destroy_decompress(&r->info);
        return decoded::other_path;
    }
    JOCTET* profile = nullptr;
    unsigned int profile_size = 0;
    if (jpeg_read_icc_profile(&r->info, &profile, &profile_size) && profile) {
        icc.assign(reinterpret_cast<const char*>(profile), profile_size);
        std::free(profile);
    }
    ycc = space == JCS_YCbCr;
    r->info.out_color_space = space == JCS_GRAYSCALE ? JCS_GRAYSCALE : ycc ? JCS_YCbCr : JCS_RGB;
    r->info.do_fancy_upsampling = averaged_down ? FALSE : TRUE;
    r->info.scale_num = static_cast<unsigned int>(eighths);
    r->info.scale_denom = 8;
    const bool raw = planes && ycc && plain_subsampling(r->info);
    r->info.raw_data_out = raw ? TRUE : FALSE;
    jpeg_start_decompress(&r->info);
    const int dec_w = static_cast<int>(r->info.output_width), dec_h = static_cast<int>(r->info.output_height);
    const int channels = r->info.output_components;
    // The part, in the pixels actually decoded.
    const photo_box part = part_decoded(box, full_w, full_h, dec_w, dec_h);
    if (raw) {
        planes->used = true;
        planes->luma_h = r->info.comp_info[0].h_samp_factor;
        planes->luma_v = r->info.comp_info[0].v_samp_factor;
        if (!read_planes(r, part, *planes)) {
            std::snprintf(r->message, sizeof r->message, "it ended after %u of %d rows", r->info.output_scanline,
                          part.y + part.height);
            jpeg_destroy_decompress(&r->info);
            return decoded::failed;
        }
        if (!r->warned && static_cast<int>(r->info.output_scanline) >= dec_h)
            jpeg_finish_decompress(&r->info);
        jpeg_destroy_decompress(&r->info);
        return decoded::done;
    }
    out.width = part.width;
    out.height = part.height;
    out.channels = channels;
    out.pixels.resize(static_cast<std::size_t>(part.width) * part.height * channels);
    row.resize(static_cast<std::size_t>(dec_w) * channels);
    const bool full_rows = part.x == 0 && part.width == dec_w;
    const std::size_t stride = static_cast<std::size_t>(part.width) * channels;
    while (static_cast<int>(r->info.output_scanline) < part.y + part.height) {
        const int y = static_cast<int>(r->info.output_scanline);
        const bool wanted = y >= part.y;
        JSAMPROW line = wanted && full_rows ? out.pixels.data() + stride * (y - part.y) : row.data();
        if (jpeg_read_scanlines(&r->info, &line, 1) != 1)
            break;
        if (r->warned) { // damaged: the rest is not worth decoding
            jpeg_destroy_decompress(&r->info);
            return decoded::done;
        }
        if (wanted && !full_rows)
            std::memcpy(out.pixels.data() + stride * (y - part.y), row.data() + static_cast<std::size_t>(part.x) * channels,
                        stride);
    }
    // Every row of the part is read, or the picture counts as failed: the buffer may hold
    // another photo's rows.
    if (static_cast<int>(r->info.output_scanline) < part.y + part.height) {
        std::snprintf(r->message, sizeof r->message, "it ended after %u of %d rows", r->info.output_scanline,
                      part.y + part.height);
        jpeg_destroy_decompress(&r->info);
        return decoded::failed;
    }
    // The rows below the part are not needed; a whole picture is read to its end, so a cut
    // file shows.
    if (static_cast<int>(r->info.output_scanline) >= dec_h)
        jpeg_finish_decompress(&r->info);
    jpeg_destroy_decompress(&r->info);
    return decoded::done;
}

// The decoding buffers of a worker, kept from photo to photo: fresh ones of many megabytes
// cost a page fault per 4 KiB and their zeroing, every photo. Buffers larger than a 24
// megapixel photo decoded at half its size are given back after their photo, so a worker
// that waits holds little that its memory budget does not count.
class kept_buffers {
public:
    static constexpr std::size_t kept_limit = std::size_t{32} << 20;

    class lease {
    public:
        lease() = default;
        ~lease()
        {
            auto& k = mine();
            if (k.pixels_.pixels.capacity() > kept_limit)
                std::vector<std::uint8_t>().swap(k.pixels_.pixels);
            if (k.row_.capacity() > kept_limit)
                std::vector<unsigned char>().swap(k.row_);
            if (k.stored_.pixels.capacity() > kept_limit)
                std::vector<std::uint8_t>().swap(k.stored_.pixels);
            for (auto& plane : k.planes_)
                if (plane.capacity() > kept_limit)
                    std::vector<std::uint8_t>().swap(plane);
        }
        lease(const lease&) = delete;
        lease& operator=(const lease&) = delete;
        raster& pixels() const { return mine().pixels_; }
        std::vector<unsigned char>& row() const { return mine().row_; }
        raster& stored() const { return mine().stored_; } // a picture as stored, before its turn
        std::vector<std::uint8_t>& plane(int c) const { return mine().planes_[c]; }
    };

private:
    static kept_buffers& mine()
    {
        thread_local kept_buffers buffers;
        return buffers;
    }
    raster pixels_;
    std::vector<unsigned char> row_;
    raster stored_;
    std::vector<std::uint8_t> planes_[3];
};

// The part `box` (full-size upright pixels of an up_w x up_h picture) of `stored`, a picture
// decoded as it is stored under orientation tag 2 to 8 at a DCT scale, turned upright into
// `out` at that scale.
void turn_part_upright(const raster& stored, int orientation, int up_w, int up_h, photo_box box, raster& out)
{
    const int w = stored.width, h = stored.height, channels = stored.channels;
    const bool quarter = quarter_turned(orientation);
    const int dec_w = quarter ? h : w, dec_h = quarter ? w : h;
    const photo_box part = part_decoded(box, up_w, up_h, dec_w, dec_h);
    // Where the upright pixel (X, Y) is stored: x = x0 + xx X + xy Y, y = y0 + yx X + yy Y.
    struct turn {
        int x0, xx, xy, y0, yx, yy;
    };
    turn t{0, 1, 0, 0, 0, 1};
    switch (orientation) {
    case 2: t = {w - 1, -1, 0, 0, 0, 1}; break;      // mirrored left to right
    case 3: t = {w - 1, -1, 0, h - 1, 0, -1}; break; // a half turn
    case 4: t = {0, 1, 0, h - 1, 0, -1}; break;      // mirrored top to bottom
    case 5: t = {0, 0, 1, 0, 1, 0}; break;           // mirrored along the diagonal
    case 6: t = {0, 0, 1, h - 1, -1, 0}; break;      // stored a quarter turn anticlockwise
    case 7: t = {w - 1, 0, -1, h - 1, -1, 0}; break; // mirrored along the other diagonal
    case 8: t = {w - 1, 0, -1, 0, 1, 0}; break;      // stored a quarter turn clockwise
    default: break;
    }
    out.width = part.width;
    out.height = part.height;
    out.channels = channels;
    out.pixels.resize(static_cast<std::size_t>(part.width) * part.height * channels);
    const std::ptrdiff_t step = (static_cast<std::ptrdiff_t>(t.yx) * w + t.xx) * channels; // one pixel to the right
    std::uint8_t* to = out.pixels.data();
    for (int y = part.y; y < part.y + part.height; ++y) {
        const int sx0 = t.x0 + t.xx * part.x + t.xy * y, sy0 = t.y0 + t.yx * part.x + t.yy * y;
        const std::uint8_t* from = stored.pixels.data() + (static_cast<std::ptrdiff_t>(sy0) * w + sx0) * channels;
        for (int x = 0; x < part.width; ++x, from += step)
            for (int c = 0; c < channels; ++c)
                *to++ = from[c];
    }
}

// Why a photo that would not be read cannot be: the file's own refusal (permission denied,
// a folder) when it has one.
std::string cannot_read(const std::filesystem::path& file)
{
    std::string why = unreadable_reason(file);
    return why.empty() ? std::string("the file cannot be read") : why;
}

// `out` marked as failed, with the file's name before the reason.
prepared_photo failure(prepared_photo& out, const photo_request& request, const std::string& why)
{
    out.ok = false;
    out.jpeg.clear();
    out.error = request.file.filename().string() + ": " + why;
    return out;
}

// The most memory one preparation may hold. A header can claim any size up to 65535 pixels
// a side whatever data follows it: a picture that would need more than this at the scale
// it is decoded at is refused before anything is decoded.
constexpr std::size_t most_memory = std::size_t{2} << 30;

std::string too_large(int width, int height)
{
    return "the picture is too large to be placed (" + std::to_string(width) + " x " + std::to_string(height) +
           " pixels)";
}

// Memory a preparation holds, taken from the caller's budget for its lifetime.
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
    budget_hold(const budget_hold&) = delete;
    budget_hold& operator=(const budget_hold&) = delete;
};

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The planes' parts brought to w x h and encoded as they are; `part` is what they show, in the
// file's pixels. At high quality colour keeps the detail the file holds of it without being
// made finer than that: along each axis it is at the target's full resolution when the file
// and the decoded colour planes have at least as many colour samples (a photo brought down by
// its subsampling or more), else at the file's own subsampling; below high quality at half
// the resolution each way, as the encoder's default. Each plane is averaged down at its own
// size.
std::optional<std::string> encode_planes(const ycc_planes& planes, const photo_box& part, int w, int h,
                                         const jpeg_settings& settings, std::string* error)
{
    jpeg_planes out;
    const bool full_across =
        part.width >= w * planes.luma_h && std::min(planes.part[1].width, planes.part[2].width) >= w;
    const bool full_down =
        part.height >= h * planes.luma_v && std::min(planes.part[1].height, planes.part[2].height) >= h;
    out.luma_h = settings.full_chroma ? (full_across ? 1 : planes.luma_h) : 2;
    out.luma_v = settings.full_chroma ? (full_down ? 1 : planes.luma_v) : 2;
    const int widths[3] = {w, (w + out.luma_h - 1) / out.luma_h, (w + out.luma_h - 1) / out.luma_h};
    const int heights[3] = {h, (h + out.luma_v - 1) / out.luma_v, (h + out.luma_v - 1) / out.luma_v};
    std::optional<area_scaler> scalers[3];
    for (int c = 0; c < 3; ++c) {
        const ycc_planes::plane& p = planes.part[c];
        if (p.width != widths[c] || p.height != heights[c])
            scalers[c].emplace(p.samples, p.width, p.height, 1, p.stride, widths[c], heights[c]);
    }
    out.rows = [&](int c, int y, std::uint8_t* into) {
        if (scalers[c])
            scalers[c]->row(y, into);
        else
            std::memcpy(into, planes.part[c].samples + planes.part[c].stride * static_cast<std::size_t>(y),
                        static_cast<std::size_t>(widths[c]));
    };
    return encode_jpeg_planes(w, h, out, settings, error);
}

// A JPEG of `file_w` x `file_h` as stored, under its orientation tag, brought upright to the
// request's target through libjpeg; `out` holds the source size already. Nothing when the
// file is for the other path.
std::optional<prepared_photo> prepare_jpeg_directly(const photo_request& request, const photo_box& box, double factor,
                                                    int file_w, int file_h, int orientation, prepared_photo out)
{
    const auto failed = [&](const std::string& why) { return failure(out, request, why); };
    const int eighths = eighths_for(factor);
    const auto decoded_side = [&](int side) { return static_cast<std::size_t>((static_cast<long long>(side) * eighths + 7) / 8); };
    const int most_w = request.target_width > 0 ? std::min(request.target_width, box.width) : box.width;
    const int most_h = request.target_height > 0 ? std::min(request.target_height, box.height) : box.height;
    // At its peak: the decoded part (at most the whole picture; a picture stored turned is
    // held whole as stored and its part upright) and the encoded result (well under the
    // scaled picture, which is never held whole), three samples a pixel.
    const bool turned = orientation > 1;
    // Planes are decoded to whole blocks across and whole rows of blocks down.
    const std::size_t memory = ((decoded_side(file_w) + 16) * (decoded_side(file_h) + 16) * (turned ? 2 : 1) +
                                static_cast<std::size_t>(most_w) * static_cast<std::size_t>(most_h)) * 3;
    if (memory > most_memory)
        return failed(too_large(file_w, file_h));
    const budget_hold hold(request, memory);

    std::unique_ptr<std::FILE, file_closer> file(std::fopen(request.file.c_str(), "rb"));
    if (!file)
        return failed(cannot_read(request.file));
    auto reader = std::make_unique<jpeg_reader>();
    reader->file = file.get();
    std::vector<JOCTET> buffer(std::size_t{256} << 10);
    reader->buffer = buffer.data();
    reader->buffer_size = buffer.size();
    const kept_buffers::lease kept;
    raster& pixels = kept.pixels();
    std::string icc;
    bool ycc = false;
    const bool averaged_down = factor < 0.9 * eighths / 8.0;
    ycc_planes planes;
    for (int c = 0; c < 3; ++c)
        planes.storage[c] = &kept.plane(c);
    const decoded how = turned ? decode_jpeg_part(reader.get(), eighths, photo_box{0, 0, file_w, file_h}, file_w, file_h,
                                                  averaged_down, kept.stored(), icc, kept.row(), ycc)
                               : decode_jpeg_part(reader.get(), eighths, box, file_w, file_h, averaged_down, pixels, icc,
                                                  kept.row(), ycc, &planes);
    file.reset();
    if (how == decoded::other_path)
        return std::nullopt;
    if (how == decoded::failed)
        return failed(std::string("the picture cannot be decoded (") + reader->message + ")");
    // A truncated or corrupt file decodes partly; a page must never show half a photo.
    if (reader->warned)
        return failed(std::string("the picture is damaged (") + reader->warning + ")");
    if (turned) {
        const bool quarter = quarter_turned(orientation);
        turn_part_upright(kept.stored(), orientation, quarter ? file_h : file_w, quarter ? file_w : file_h, box, pixels);
    }
    const int part_w = planes.used ? planes.part[0].width : pixels.width;
    const int part_h = planes.used ? planes.part[0].height : pixels.height;
    const int w = request.target_width > 0 ? std::min(request.target_width, part_w) : part_w;
    const int h = request.target_height > 0 ? std::min(request.target_height, part_h) : part_h;
    jpeg_settings settings;
    settings.quality = request.quality;
    settings.icc = icc;
    // Fine colour detail is worth keeping at high quality: a photo decoded as its planes keeps
    // what its file holds of it (encode_planes), any other its colour at full resolution.
    settings.full_chroma = request.quality >= 90;
    settings.ycc = ycc;
    // Libjpeg's fast forward DCT is less exact, which shows only at the finest quantisation
    // (above a quality of about 97, its makers say).
    settings.fast_dct = request.quality <= 95;
    std::string error;
    std::optional<std::string> encoded;
    if (planes.used) {
        encoded = encode_planes(planes, box, w, h, settings, &error);
    } else if (w == pixels.width && h == pixels.height) {
        encoded = encode_jpeg_rows(pixels.pixels.data(), w, h, pixels.channels,
                                   static_cast<std::size_t>(pixels.width) * pixels.channels, settings, &error);
    } else {
        area_scaler scaler(pixels.pixels.data(), pixels.width, pixels.height, pixels.channels,
                           static_cast<std::size_t>(pixels.width) * pixels.channels, w, h);
        encoded = encode_jpeg_rows(w, h, pixels.channels, [&scaler](int y) { return scaler.row(y); }, settings, &error);
    }
    if (!encoded)
        return failed("the picture could not be encoded (" + error + ")");
    out.ok = true;
    out.jpeg = std::move(*encoded);
    out.width = w;
    out.height = h;
    return out;
}

} // namespace

void set_picture_threads(int threads)
{
    if (magick::library* library = magick::get())
        library->set_threads(threads);
}

prepared_photo prepare_photo(const photo_request& request)
{
    prepared_photo out;
    const auto failed = [&](const std::string& why) { return failure(out, request, why); };
    std::string unloaded;
    magick::library* library = magick::get(&unloaded);
    if (library == nullptr)
        return failed(unloaded);
    // A file the user may not read, or a folder, is told so before the picture library
    // tells it in its own words.
    if (const std::string why = unreadable_reason(request.file); !why.empty())
        return failed(why);
    std::error_code code;
    const auto file_size = std::filesystem::file_size(request.file, code);
    if (code)
        return failed(cannot_read(request.file));
    if (file_size == 0)
        return failed("the file is empty");
    try {
        const auto probe = library->make_image();
        // The header only; a warning about it leaves the pixels to the decoding to judge.
        if (const magick::result pinged = probe->ping_file(request.file.string()); pinged.how == magick::outcome::failed)
            throw picture_failure(pinged.message);
        const int file_w = probe->columns(), file_h = probe->rows();
        if (file_w < 1 || file_h < 1)
            return failed("no picture could be read from it");
        // A ping leaves the orientation unset; the EXIF block it read holds the tag.
        int orientation = probe->orientation();
        if (orientation == 0)
            orientation = std::atoi(probe->attribute("EXIF:Orientation").c_str());
        if (orientation < 0 || orientation > 8)
            orientation = 0;
        const bool jpeg = probe->format() == "JPEG";
        const bool quarter = quarter_turned(orientation);
        const int up_w = quarter ? file_h : file_w;
        const int up_h = quarter ? file_w : file_h;
        out.source_width = up_w;
        out.source_height = up_h;
        out.stored_width = file_w;
        out.stored_height = file_h;
        const photo_box box = clamp_box(request.part ? request.part(up_w, up_h) : photo_box{0, 0, up_w, up_h}, up_w, up_h);
        const bool whole = box.x == 0 && box.y == 0 && box.width == up_w && box.height == up_h;

        // How far the part may be scaled down and still cover the target; libjpeg decodes at
        // 1/2, 1/4 or 1/8 of the size, the smallest step not below the hint.
        double factor = 1;
        if (request.target_width > 0 && request.target_height > 0)
            factor = std::min(1.0, std::max(static_cast<double>(request.target_width) / box.width,
                                            static_cast<double>(request.target_height) / box.height));
        const bool hinted = jpeg && factor < 1 && request.copy_to.empty();
        // Every photo is encoded at the request's quality, one that needs no change too.
        if (jpeg && request.copy_to.empty())
            if (auto direct = prepare_jpeg_directly(request, box, factor, file_w, file_h, orientation, out))
                return *std::move(direct);
        double step = 1;
        if (hinted)
            while (step / 2 >= factor && step > 0.125)
                step /= 2;
        // What this preparation holds at its peak: the file, the decoded pixels (16 bits a
        // sample, four samples) and the smaller scaled copy made from them.
        const std::size_t memory = static_cast<std::size_t>(file_size) +
                                   static_cast<std::size_t>(std::ceil(file_w * step) * std::ceil(file_h * step)) * 12;
        if (memory > most_memory)
            return failed(too_large(file_w, file_h));
        const budget_hold hold(request, memory);

        std::string bytes;
        if (!read_whole_file(request.file, bytes))
            return failed(cannot_read(request.file));
        const auto decoded = library->make_image();
        magick::image& image = *decoded;
        int hint_w = 0, hint_h = 0;
        if (hinted) {
            hint_w = static_cast<int>(std::max(1.0, std::ceil(file_w * factor)));
            hint_h = static_cast<int>(std::max(1.0, std::ceil(file_h * factor)));
        }
        const magick::result read = image.read_blob(bytes.data(), bytes.size(), 0, hint_w, hint_h, &bytes);
        // A truncated or corrupt file decodes partly; a page must never show half a photo.
        if (read.how == magick::outcome::warned)
            return failed("the picture is damaged (" + read.message + ")");
        must(read);
        if (image.columns() == 0 || image.rows() == 0)
            return failed("no picture could be decoded");

        const auto target = [&](int w, int h) {
            return std::pair<int, int>{request.target_width > 0 ? std::min(request.target_width, w) : w,
                                       request.target_height > 0 ? std::min(request.target_height, h) : h};
        };
        // An area-averaging scale: what a downscale needs, in a fraction of the time and
        // memory of a windowed filter (the decoder has already made the coarse step).
        const auto scale_to = [&](int w, int h) {
            if (w == image.columns() && h == image.rows())
                return;
            must(image.resize(w, h, false));
        };
        if (whole && request.copy_to.empty()) {
            // Scaled before it is turned: the turn then moves the fewest pixels.
            const int dec_up_w = quarter ? image.rows() : image.columns();
            const int dec_up_h = quarter ? image.columns() : image.rows();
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
                                             image.columns(), image.rows());
            if (part.x != 0 || part.y != 0 || part.width != image.columns() || part.height != image.rows())
                must(image.crop(part.width, part.height, part.x, part.y));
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
            const auto [w, h] = target(image.columns(), image.rows());
            scale_to(w, h);
        }
        if (image.has_alpha())
            must(image.flatten_on_white()); // the paper takes the picture's profile along
        out.jpeg = encode_jpeg_blob(image, request.quality, false);
        out.width = image.columns();
        out.height = image.rows();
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

prepared_photo check_photo(const std::filesystem::path& file)
{
    // A target of one pixel: a JPEG is decoded at an eighth of its size (every coded
    // sample is still read, so damage shows as it does at full size), any other picture
    // is decoded whole, as it would be to be placed.
    photo_request request;
    request.file = file;
    request.target_width = 1;
    request.target_height = 1;
    prepared_photo checked = prepare_photo(request);
    checked.jpeg.clear();
    return checked;
}

} // namespace engine
