// Images, rendering and optimising of the output document.
#include "engine/engine_state.h"
#include "engine/optimiser.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "engine/zlib_codec.h"

#include <qpdf/QPDFWriter.hh>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace {

// ---- JPEG header (libjpeg). libjpeg reports errors by longjmp from error_exit; the function
// that sets the jump point holds only C structures.

struct jpeg_header {
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;
    bool adobe = false; // an Adobe APP14 marker: CMYK samples are stored inverted
    JOCTET* icc = nullptr;      // the embedded ICC profile (malloc'd by libjpeg)
    unsigned int icc_size = 0;

    jpeg_header() = default;
    jpeg_header(const jpeg_header&) = delete;
    jpeg_header& operator=(const jpeg_header&) = delete;
    ~jpeg_header() { std::free(icc); }
};

struct jpeg_probe_error {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpeg_probe_failed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<jpeg_probe_error*>(info->err)->jump, 1);
}

void jpeg_probe_silent(j_common_ptr) {}

bool read_jpeg_header(const unsigned char* data, std::size_t size, jpeg_header* out)
{
    jpeg_decompress_struct info{};
    jpeg_probe_error error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_probe_failed;
    error.manager.output_message = jpeg_probe_silent;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (out->icc == nullptr)
        jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF); // where an ICC profile is kept
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->width = static_cast<int>(info.image_width);
    out->height = static_cast<int>(info.image_height);
    out->components = info.num_components;
    out->precision = info.data_precision;
    out->adobe = info.saw_Adobe_marker;
    if (out->icc == nullptr && !jpeg_read_icc_profile(&info, &out->icc, &out->icc_size)) {
        out->icc = nullptr;
        out->icc_size = 0;
    }
    jpeg_destroy_decompress(&info);
    return true;
}

bool looks_like_jpeg(std::string_view bytes)
{
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
           static_cast<unsigned char>(bytes[1]) == 0xd8 && static_cast<unsigned char>(bytes[2]) == 0xff;
}

// ---- image data spooled to a temporary file until the document is written

// One unnamed temporary file per document (removed by the system when it is closed).
class spool_file {
public:
    spool_file() : file_(std::tmpfile()) {}
    ~spool_file()
    {
        if (file_)
            std::fclose(file_);
    }
    spool_file(const spool_file&) = delete;
    spool_file& operator=(const spool_file&) = delete;

    // Appends the bytes; the offset they start at, -1 when they could not be written.
    long append(const std::string& bytes)
    {
        if (!file_ || std::fseek(file_, 0, SEEK_END) != 0)
            return -1;
        const long at = std::ftell(file_);
        if (at < 0 || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            return -1;
        return at;
    }
    void copy(long offset, std::size_t length, Pipeline* pipeline)
    {
        std::vector<unsigned char> buffer(std::min<std::size_t>(length, 1 << 16));
        if (std::fseek(file_, offset, SEEK_SET) != 0)
            throw std::runtime_error("the image spool file cannot be read");
        while (length > 0) {
            const std::size_t part = std::min(length, buffer.size());
            if (std::fread(buffer.data(), 1, part, file_) != part)
                throw std::runtime_error("the image spool file cannot be read");
            pipeline->write(buffer.data(), part);
            length -= part;
        }
        pipeline->finish();
    }

private:
    std::FILE* file_;
};

// Gives one image stream its bytes from the spool when the document is written.
class spooled_data : public QPDFObjectHandle::StreamDataProvider {
public:
    spooled_data(std::shared_ptr<spool_file> spool, long offset, std::size_t length)
        : spool_(std::move(spool)), offset_(offset), length_(length)
    {
    }
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override { spool_->copy(offset_, length_, pipeline); }

private:
    std::shared_ptr<spool_file> spool_;
    long offset_;
    std::size_t length_;
};

// ---- per-document and per-engine data of this part of the engine

struct media_document : detail::extension {
    std::vector<QPDFObjectHandle> images;  // image id -> XObject
    std::map<std::string, int> image_keys; // content digest -> image id
    std::shared_ptr<spool_file> spool;     // made when the first image is spooled
    std::map<std::string, QPDFObjectHandle> icc_spaces; // profile digest -> [/ICCBased stream]
};

struct media_engine : detail::extension {
    page_renderer renderer; // one MuPDF context for every render of this engine
};

media_document& document_data(detail::engine_state& st)
{
    if (!st.doc->media_data)
        st.doc->media_data = std::make_unique<media_document>();
    return static_cast<media_document&>(*st.doc->media_data);
}

// The document's spool when the image policy asks for one, else none.
std::shared_ptr<spool_file> spool_of(detail::engine_state& st)
{
    if (!st.images.spool)
        return {};
    auto& data = document_data(st);
    if (!data.spool)
        data.spool = std::make_shared<spool_file>();
    return data.spool;
}

std::string digest(std::string_view bytes, const std::string& extra);
const char* device_space_name(int channels);

// [/ICCBased profile] for an image of `components` colour components, one per distinct
// profile in a document; none when the profile is not one for that many components.
QPDFObjectHandle icc_space_of(detail::engine_state& st, const std::string& profile, int components)
{
    if (profile.size() < 128)
        return {};
    const std::string space = profile.substr(16, 4);
    const int n = space == "GRAY" ? 1 : space == "RGB " ? 3 : space == "CMYK" ? 4 : 0;
    if (n != components)
        return {};
    auto& data = document_data(st);
    const std::string key = digest(profile, {});
    if (auto it = data.icc_spaces.find(key); it != data.icc_spaces.end())
        return it->second;
    auto stream = QPDFObjectHandle::newStream(st.doc->pdf.get(), profile);
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(n));
    stream.getDict().replaceKey("/Alternate", QPDFObjectHandle::newName(device_space_name(n)));
    auto array = QPDFObjectHandle::newArray();
    array.appendItem(QPDFObjectHandle::newName("/ICCBased"));
    array.appendItem(stream);
    data.icc_spaces.emplace(key, array);
    return array;
}

page_renderer& renderer_of(detail::engine_state& st)
{
    if (!st.media_engine_data)
        st.media_engine_data = std::make_unique<media_engine>();
    return static_cast<media_engine&>(*st.media_engine_data).renderer;
}

// Two independent 64-bit hashes and the length: a key for "the same image data again".
std::string digest(std::string_view bytes, const std::string& extra)
{
    std::uint64_t fnv = 1469598103934665603ull;
    for (unsigned char c : bytes)
        fnv = (fnv ^ c) * 1099511628211ull;
    std::ostringstream key;
    key << bytes.size() << ':' << std::hash<std::string_view>{}(bytes) << ':' << fnv << ':' << extra;
    return key.str();
}

const char* device_space_name(int channels)
{
    return channels == 1 ? "/DeviceGray" : channels == 4 ? "/DeviceCMYK" : "/DeviceRGB";
}

QPDFObjectHandle image_dictionary(int width, int height, int channels, const char* filter)
{
    return QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                                   std::to_string(height) + " /ColorSpace " + device_space_name(channels) +
                                   " /BitsPerComponent 8 /Filter " + filter + " >>");
}

// A JPEG stream as it is. CMYK JPEGs with an Adobe marker hold inverted samples. With a
// spool the data goes to it and is read back only when the document is written.
QPDFObjectHandle dct_image(QPDF& pdf, std::string jpeg, const jpeg_header& header,
                           const std::shared_ptr<spool_file>& spool = {}, const QPDFObjectHandle& icc_space = {})
{
    auto dict = image_dictionary(header.width, header.height, header.components, "/DCTDecode");
    if (icc_space.isInitialized())
        dict.replaceKey("/ColorSpace", icc_space);
    if (header.components == 4 && header.adobe)
        dict.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
    const long at = spool ? spool->append(jpeg) : -1;
    if (at < 0) {
        auto stream = QPDFObjectHandle::newStream(&pdf, std::move(jpeg));
        stream.replaceDict(dict);
        return stream;
    }
    auto stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceDict(dict);
    stream.replaceStreamData(std::make_shared<spooled_data>(spool, at, jpeg.size()),
                             QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    return stream;
}

QPDFObjectHandle flate_image(QPDF& pdf, const raster& pixels, std::string& error)
{
    auto packed = zlib_codec::compress(
        std::string_view(reinterpret_cast<const char*>(pixels.pixels.data()), pixels.pixels.size()), 6);
    if (!packed.ok) {
        error = packed.error;
        return QPDFObjectHandle();
    }
    auto stream = QPDFObjectHandle::newStream(&pdf, std::move(packed.data));
    stream.replaceDict(image_dictionary(pixels.width, pixels.height, pixels.channels, "/FlateDecode"));
    return stream;
}

// Paints transparent pixels over white (when alpha is not kept).
void flatten_on_white(raster& pixels, const raster& alpha)
{
    const bool subtractive = pixels.channels == 4;
    for (std::size_t i = 0; i < alpha.pixels.size(); ++i) {
        const int a = alpha.pixels[i];
        for (int c = 0; c < pixels.channels; ++c) {
            auto& v = pixels.pixels[i * pixels.channels + c];
            const int paper = subtractive ? 0 : 255;
            v = static_cast<std::uint8_t>((v * a + paper * (255 - a) + 127) / 255);
        }
    }
}

bool all_opaque(const raster& alpha)
{
    return std::all_of(alpha.pixels.begin(), alpha.pixels.end(), [](std::uint8_t a) { return a == 255; });
}

// Pixel size an image is brought down to so that it is no finer than max_dpi where placed.
bool limited_size(const image_policy& policy, int width, int height, double w, double h, int& new_width,
                  int& new_height)
{
    new_width = width;
    new_height = height;
    if (policy.max_dpi <= 0 || !(std::fabs(w) > 0) || !(std::fabs(h) > 0))
        return false;
    const double most_w = std::ceil(std::fabs(w) / 72.0 * policy.max_dpi);
    const double most_h = std::ceil(std::fabs(h) / 72.0 * policy.max_dpi);
    if (width > most_w)
        new_width = std::max(1, static_cast<int>(most_w));
    if (height > most_h)
        new_height = std::max(1, static_cast<int>(most_h));
    return new_width != width || new_height != height;
}

// Draws image XObject `image` stretched into the rectangle, its top row along the top edge.
bool place_image(detail::engine_state& st, const QPDFObjectHandle& image, double x, double y, double w, double h,
                 const char* what)
{
    auto* content = st.content(what);
    if (!content)
        return false;
    detail::own_drawing(st, 0);
    std::string line = "q ";
    for (double v : {w, 0.0, 0.0, h, x, y})
        detail::put(line, v);
    line += "cm " + st.add_resource(detail::resource_kind::xobject, image) + " Do Q";
    content->op(line);
    return true;
}

// Makes the image XObject of encoded picture data under the image policy; null on failure.
QPDFObjectHandle build_image(detail::engine_state& st, const std::string& bytes, int index, double w, double h,
                             std::string& error)
{
    QPDF& pdf = *st.doc->pdf;
    const image_policy& policy = st.images;
    jpeg_header header;
    const bool jpeg = looks_like_jpeg(bytes) &&
                      read_jpeg_header(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &header);
    if (jpeg && index != 1) {
        error = "the JPEG data holds no image " + std::to_string(index);
        return QPDFObjectHandle();
    }
    const std::string profile =
        header.icc ? std::string(reinterpret_cast<const char*>(header.icc), header.icc_size) : std::string();
    int target_w = 0, target_h = 0;
    const bool passthrough = jpeg && header.precision == 8 &&
                             (header.components == 1 || header.components == 3 || header.components == 4) &&
                             !policy.recompress &&
                             !limited_size(policy, header.width, header.height, w, h, target_w, target_h);
    if (passthrough)
        return dct_image(pdf, bytes, header, spool_of(st), icc_space_of(st, profile, header.components));

    picture image;
    if (!image.read_memory(bytes, index - 1)) {
        error = image.last_error();
        return QPDFObjectHandle();
    }
    if (limited_size(policy, image.width(), image.height(), w, h, target_w, target_h) &&
        !image.scale(target_w, target_h)) {
        error = image.last_error();
        return QPDFObjectHandle();
    }
    auto pixels = image.pixels();
    if (!pixels) {
        error = image.last_error();
        return QPDFObjectHandle();
    }
    auto alpha = image.alpha();
    if (alpha && (all_opaque(*alpha) || !policy.keep_alpha)) {
        if (!policy.keep_alpha)
            flatten_on_white(*pixels, *alpha);
        alpha.reset();
    }
    QPDFObjectHandle result;
    if (policy.recompress || jpeg) {
        const auto encoded = encode_jpeg(*pixels, policy.jpeg_quality, &error);
        jpeg_header made;
        if (!encoded ||
            !read_jpeg_header(reinterpret_cast<const unsigned char*>(encoded->data()), encoded->size(), &made)) {
            if (error.empty())
                error = "the picture could not be encoded as JPEG";
            return QPDFObjectHandle();
        }
        // The colours are the source's: its profile describes them still.
        result = dct_image(pdf, *encoded, made, spool_of(st), icc_space_of(st, profile, made.components));
    } else {
        result = flate_image(pdf, *pixels, error);
    }
    if (result.isInitialized() && alpha) {
        auto mask = flate_image(pdf, *alpha, error);
        if (!mask.isInitialized())
            return QPDFObjectHandle();
        result.getDict().replaceKey("/SMask", pdf.makeIndirectObject(mask));
    }
    return result;
}

int insert_encoded(detail::engine_state& st, double x, double y, double w, double h, const std::string& bytes,
                   int index, const std::string& source)
{
    const char* what = "insert_image";
    if (!st.content(what))
        return -1;
    if (index < 1) {
        st.fail(std::string(what) + ": there is no image " + std::to_string(index));
        return -1;
    }
    // The same data under the same policy (and, when it limits resolution, the same size)
    // becomes one image object in the document.
    const auto& p = st.images;
    std::string settings = std::to_string(index) + ':' + std::to_string(p.recompress) + ':' +
                           std::to_string(p.jpeg_quality) + ':' + std::to_string(p.max_dpi) + ':' +
                           std::to_string(p.keep_alpha);
    if (p.max_dpi > 0)
        settings += ':' + detail::num(std::fabs(w)) + 'x' + detail::num(std::fabs(h));
    const std::string key = digest(bytes, settings);
    auto& data = document_data(st);
    int id = -1;
    if (auto it = data.image_keys.find(key); it != data.image_keys.end()) {
        id = it->second;
    } else {
        std::string error;
        auto image = detail::guarded(st, what, QPDFObjectHandle(),
                                     [&] { return build_image(st, bytes, index, w, h, error); });
        if (!image.isInitialized()) {
            if (!error.empty())
                st.fail(std::string(what) + ": " + (source.empty() ? "" : source + ": ") + error);
            return -1;
        }
        image = st.doc->pdf->makeIndirectObject(image);
        id = static_cast<int>(data.images.size());
        data.images.push_back(image);
        data.image_keys.emplace(key, id);
    }
    if (!detail::guarded(st, what, false,
                         [&] { return place_image(st, data.images[static_cast<std::size_t>(id)], x, y, w, h, what); }))
        return -1;
    return id;
}

// The output page as a one-page PDF, opened in this engine's renderer.
page_renderer* open_snapshot(detail::engine_state& st, int page, const char* what)
{
    std::string bytes;
    if (!st.page_snapshot(page, bytes)) {
        st.last_error = std::string(what) + ": " + st.last_error;
        return nullptr;
    }
    auto& renderer = renderer_of(st);
    if (!renderer.open_memory(std::move(bytes))) {
        st.fail(std::string(what) + ": " + renderer.last_error());
        return nullptr;
    }
    return &renderer;
}

std::filesystem::path scratch_file(const char* tag)
{
    std::random_device seed;
    return std::filesystem::temp_directory_path() /
           ("vexa-" + std::string(tag) + "-" + std::to_string(seed()) + std::to_string(seed()) + ".pdf");
}

} // namespace

void pdf_engine::set_image_policy(const image_policy& policy)
{
    state_->images = policy;
}

int pdf_engine::insert_image(double x, double y, double w, double h, std::span<const std::uint8_t> encoded, int index)
{
    auto& st = *state_;
    if (encoded.empty()) {
        st.fail("insert_image: the image data is empty");
        return -1;
    }
    return detail::guarded(st, "insert_image", -1, [&] {
        const std::string bytes(reinterpret_cast<const char*>(encoded.data()), encoded.size());
        return insert_encoded(st, x, y, w, h, bytes, index, {});
    });
}

int pdf_engine::insert_image(double x, double y, double w, double h, const std::filesystem::path& file, int index)
{
    auto& st = *state_;
    return detail::guarded(st, "insert_image", -1, [&] {
        std::string bytes;
        if (!read_whole_file(file, bytes) || bytes.empty()) {
            st.fail("insert_image: cannot read " + file.string());
            return -1;
        }
        return insert_encoded(st, x, y, w, h, bytes, index, file.string());
    });
}

int pdf_engine::insert_raster(const raster& picture, double x, double y, double w, double h)
{
    auto& st = *state_;
    const char* what = "insert_raster";
    if (!st.content(what))
        return -1;
    if (picture.empty() || (picture.channels != 1 && picture.channels != 3 && picture.channels != 4) ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * picture.channels) {
        st.fail(std::string(what) + ": the picture is empty or malformed");
        return -1;
    }
    return detail::guarded(st, what, -1, [&] {
        std::string error;
        auto image = flate_image(*st.doc->pdf, picture, error);
        if (!image.isInitialized()) {
            st.fail(std::string(what) + ": " + error);
            return -1;
        }
        auto& data = document_data(st);
        image = st.doc->pdf->makeIndirectObject(image);
        const int id = static_cast<int>(data.images.size());
        data.images.push_back(image);
        return place_image(st, image, x, y, w, h, what) ? id : -1;
    });
}

std::optional<raster> pdf_engine::render_page(int page, int pixel_width, int pixel_height)
{
    auto& st = *state_;
    auto* renderer = open_snapshot(st, page, "render_page");
    if (!renderer)
        return std::nullopt;
    auto picture = renderer->render_size(1, pixel_width, pixel_height, pixel_format::rgb);
    if (!picture)
        st.fail("render_page: " + renderer->last_error());
    renderer->close();
    return picture;
}

std::optional<raster> pdf_engine::render_page(int page, double dpi)
{
    auto& st = *state_;
    auto* renderer = open_snapshot(st, page, "render_page");
    if (!renderer)
        return std::nullopt;
    auto picture = renderer->render(1, dpi, pixel_format::rgb);
    if (!picture)
        st.fail("render_page: " + renderer->last_error());
    renderer->close();
    return picture;
}

bool pdf_engine::render_page_to_jpeg(int page, const std::filesystem::path& file, int dpi, pixel_format format,
                                     int quality)
{
    auto& st = *state_;
    auto* renderer = open_snapshot(st, page, "render_page_to_jpeg");
    if (!renderer)
        return false;
    auto picture = renderer->render(1, dpi, format);
    renderer->close();
    if (!picture)
        return st.fail("render_page_to_jpeg: " + renderer->last_error());
    std::string error;
    if (!write_jpeg(*picture, file, quality, &error, dpi))
        return st.fail("render_page_to_jpeg: " + error);
    return true;
}

bool pdf_engine::optimize(const optimize_options& options)
{
    auto& st = *state_;
    if (!st.doc)
        return st.fail("optimize: no output document");
    optimiser_settings settings;
    settings.to_gray = options.to_gray;
    settings.text_to_outlines = options.text_to_outlines;
    // A resolution that is not a number (0) leaves the images as they are.
    settings.downsample = options.downsample && options.res_color_images > 0;
    settings.image_dpi = options.res_color_images;
    settings.min_image_dpi = options.min_color_res;
    settings.jpeg_quality = options.jpeg_quality > 0 ? std::min(options.jpeg_quality, 100) : 85;

    const auto input = scratch_file("optimise-in");
    const auto output = scratch_file("optimise-out");
    const bool ok = detail::guarded(st, "optimize", false, [&] {
        if (!st.write_output(nullptr, &input))
            return false;
        std::string error;
        if (!optimise_file(input, output, settings, &error))
            return st.fail("optimize: " + error);
        std::string bytes;
        if (!read_whole_file(output, bytes))
            return st.fail("optimize: cannot read the optimised file");
        return st.replace_output(std::move(bytes));
    });
    std::error_code ignored;
    std::filesystem::remove(input, ignored);
    std::filesystem::remove(output, ignored);
    return ok;
}

} // namespace engine
