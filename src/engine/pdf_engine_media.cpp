// Images, rendering and optimising of the output document.
#include "engine/annotation_appearances.h"
#include "engine/cores.h"
#include "engine/empty_streams.h"
#include "engine/engine_state.h"
#include "engine/file_beside.h"
#include "engine/fonts_not_embedded.h"
#include "engine/grey_conversion.h"
#include "engine/number_text.h"
#include "engine/optimised_images.h"
#include "engine/optimiser.h"
#include "engine/page_space.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "engine/unused_resources.h"
#include "engine/zlib_codec.h"

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFWriter.hh>

#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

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
    bool arithmetic = false; // arithmetic-coded, which PDF's DCT filter does not read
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
    out->arithmetic = info.arith_code;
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
    // The writer gathers a stream's data before it writes it (its length comes first), so
    // the data is handed over in one piece: given in small pieces, the writer's buffer grows
    // by reallocation, each time into fresh memory. The read buffer is kept from image to
    // image for the same reason.
    void copy(long offset, std::size_t length, Pipeline* pipeline)
    {
        if (buffer_.size() < length)
            buffer_.resize(length);
        if (std::fseek(file_, offset, SEEK_SET) != 0 || std::fread(buffer_.data(), 1, length, file_) != length)
            throw std::runtime_error("the image spool file cannot be read");
        pipeline->write(buffer_.data(), length);
        pipeline->finish();
    }

private:
    std::FILE* file_;
    std::vector<unsigned char> buffer_;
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
    const bool passthrough = jpeg && header.precision == 8 && !header.arithmetic &&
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

// A scratch file in the system's temporary folder, named as this program names its
// temporary files (with the id of the process that made it): what a run that was killed
// leaves there, the next run removes.
std::filesystem::path scratch_file(const char* tag)
{
    return temporary_beside(std::filesystem::temp_directory_path() / ("vexa-" + std::string(tag) + ".pdf"));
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

namespace {

// Ghostscript rewrites the pages, and what it makes of annotations is not what the
// document had: form fields lose their field (the form is gone) and other kinds may be
// dropped. The optimised pages get the annotations and the form of the document as it
// was before (with flattening asked for, only those that do not print are left by then).
//
// Annotations point at pages (their page, a link's destination); copied as they are they
// would bring the old pages along. Those references are taken out of the old document,
// which is given up afterwards, as page numbers, and put back as the new pages.
void keep_annotations(QPDF& before, QPDF& after)
{
    std::vector<QPDFObjectHandle> old_pages = before.getAllPages();
    std::vector<QPDFObjectHandle> new_pages = after.getAllPages();
    if (old_pages.size() != new_pages.size())
        return;
    QPDFObjectHandle old_form = before.getRoot().getKey("/AcroForm");
    bool any = false;
    std::map<QPDFObjGen, int> page_number;
    for (std::size_t i = 0; i < old_pages.size(); ++i) {
        page_number[old_pages[i].getObjGen()] = static_cast<int>(i);
        QPDFObjectHandle annots = old_pages[i].getKey("/Annots");
        any = any || (annots.isArray() && annots.getArrayNItems() > 0);
    }
    if (!any && !old_form.isDictionary())
        return;
    // A destination's page becomes its number: [page /Fit] -> [n /Fit].
    const auto unpage = [&](QPDFObjectHandle dest) {
        if (!dest.isArray() || dest.getArrayNItems() < 1)
            return;
        QPDFObjectHandle page = dest.getArrayItem(0);
        if (page.isIndirect())
            if (auto it = page_number.find(page.getObjGen()); it != page_number.end())
                dest.setArrayItem(0, QPDFObjectHandle::newInteger(it->second));
    };
    const auto repage = [&](QPDFObjectHandle dest) {
        if (dest.isArray() && dest.getArrayNItems() > 0 && dest.getArrayItem(0).isInteger()) {
            const long long n = dest.getArrayItem(0).getIntValue();
            if (n >= 0 && n < static_cast<long long>(new_pages.size()))
                dest.setArrayItem(0, new_pages[static_cast<std::size_t>(n)]);
        }
    };
    for (QPDFObjectHandle page : old_pages) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray())
            continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            if (!annot.isDictionary())
                continue;
            annot.removeKey("/P");
            unpage(annot.getKey("/Dest"));
            if (QPDFObjectHandle action = annot.getKey("/A"); action.isDictionary())
                unpage(action.getKey("/D"));
        }
    }
    QPDFObjectHandle root = after.getRoot();
    root.removeKey("/AcroForm");
    for (QPDFObjectHandle page : new_pages)
        page.removeKey("/Annots");
    QPDFAcroFormDocumentHelper from(before);
    QPDFAcroFormDocumentHelper to(after);
    for (std::size_t i = 0; i < old_pages.size(); ++i) {
        if (!old_pages[i].getKey("/Annots").isArray())
            continue;
        QPDFObjectHandle new_page = new_pages[i];
        to.fixCopiedAnnotations(new_page, old_pages[i], from);
        QPDFObjectHandle annots = new_page.getKey("/Annots");
        if (!annots.isArray())
            continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            if (!annot.isDictionary())
                continue;
            annot.replaceKey("/P", new_page);
            repage(annot.getKey("/Dest"));
            if (QPDFObjectHandle action = annot.getKey("/A"); action.isDictionary())
                repage(action.getKey("/D"));
        }
    }
    // The copies of appearances that hold nothing are written so, without a filter.
    detail::object_flags looked_at;
    for (QPDFObjectHandle page : new_pages)
        if (QPDFObjectHandle annots = page.getKey("/Annots"); annots.isArray())
            for (QPDFObjectHandle annot : annots.aitems())
                detail::unfilter_empty_copies(annot, looked_at);
    // The form's own entries (default appearance and resources, flags) go with its fields.
    if (old_form.isDictionary()) {
        QPDFObjectHandle form = root.getKey("/AcroForm");
        if (!form.isDictionary()) {
            form = after.makeIndirectObject(QPDFObjectHandle::newDictionary());
            form.replaceKey("/Fields", QPDFObjectHandle::newArray());
            root.replaceKey("/AcroForm", form);
        }
        for (const std::string& key : old_form.getKeys()) {
            if (key == "/Fields" || form.hasKey(key))
                continue;
            QPDFObjectHandle value = old_form.getKey(key);
            form.replaceKey(key, value.isIndirect() || value.isDictionary() || value.isArray()
                                     ? after.copyForeignObject(value.isIndirect() ? value : before.makeIndirectObject(value))
                                     : value);
        }
    }
}

// Takes the annotations and the form out of a document: its pages are what they draw
// themselves.
void drop_annotations(QPDF& pdf)
{
    for (QPDFObjectHandle page : pdf.getAllPages())
        page.removeKey("/Annots");
    pdf.getRoot().removeKey("/AcroForm");
}

} // namespace

namespace {

// Takes out of each page's resources the colour spaces its content does not name (as
// a name followed by a delimiter; anything that might be a use keeps it). False when `stop`
// answered true (asked before each page).
bool drop_unnamed_colour_spaces(QPDF& pdf, const std::function<bool()>& stop)
{
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        if (stop())
            return false;
        QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
        QPDFObjectHandle spaces = resources.isDictionary() ? resources.getKey("/ColorSpace") : QPDFObjectHandle();
        if (!spaces.isDictionary())
            continue;
        Pl_Buffer buffer("page content");
        try {
            page.pipeContents(&buffer);
        } catch (const std::exception&) {
            continue;
        }
        std::unique_ptr<Buffer> data(buffer.getBuffer());
        const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        const auto named = [&](const std::string& name) {
            for (std::size_t at = content.find(name); at != std::string::npos; at = content.find(name, at + 1)) {
                const std::size_t end = at + name.size();
                if (end == content.size() || std::strchr(" \t\r\n\f/[]<>(){}%", content[end]))
                    return true;
            }
            return false;
        };
        QPDFObjectHandle kept = QPDFObjectHandle::newDictionary();
        for (const std::string& key : spaces.getKeys())
            if (named(key))
                kept.replaceKey(key, spaces.getKey(key));
        if (kept.getKeys().size() == spaces.getKeys().size())
            continue;
        // The page gets resources of its own: others may share these and name more.
        QPDFObjectHandle own = resources.shallowCopy();
        own.replaceKey("/ColorSpace", kept);
        page.getObjectHandle().replaceKey("/Resources", own);
    }
    return true;
}

// Work on a thread of its own, told to stop (through `stop`) and waited for when it is
// finished with or given up: a run that fails or is cancelled leaves none behind. Where no
// thread can be started, nothing is done.
class background_work {
public:
    background_work(std::atomic<bool>& stop, std::function<void()> work) : stop_(stop)
    {
        try {
            thread_ = std::thread(std::move(work));
        } catch (const std::system_error&) {
        }
    }
    ~background_work()
    {
        stop_ = true;
        finish();
    }
    background_work(const background_work&) = delete;
    background_work& operator=(const background_work&) = delete;
    bool started() const { return thread_.joinable(); }
    /// Waits for the work's end.
    void finish()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool>& stop_;
    std::thread thread_;
};

// The streams of `pdf` that have no filter (Ghostscript's pages' content), compressed with
// zlib at its default level on every core the process may use: the data is read here, each
// stream compressed on its own by a worker, and put back here (a QPDF is used by one thread
// at a time). Streams of a few hundred bytes, and metadata, stay as they are; more than
// 512 MiB of them in all is left to the writer, which compresses on one core as it writes.
void compress_unfiltered_streams(QPDF& pdf)
{
    constexpr std::size_t smallest = 512, most = std::size_t{512} << 20;
    struct stream_job {
        QPDFObjectHandle stream;
        std::string data;
        zlib_codec::result packed;
    };
    std::vector<stream_job> jobs;
    std::size_t total = 0;
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!object.isStream())
            continue;
        QPDFObjectHandle dict = object.getDict();
        if (dict.hasKey("/Filter") || dict.getKey("/Type").isNameAndEquals("/Metadata"))
            continue;
        const std::shared_ptr<Buffer> raw = object.getRawStreamData();
        if (raw->getSize() < smallest)
            continue;
        total += raw->getSize();
        if (total > most)
            return;
        jobs.push_back({object, std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()), {}});
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            jobs[i].packed = zlib_codec::compress(jobs[i].data, 6);
            std::string().swap(jobs[i].data);
        }
    };
    std::vector<std::thread> workers;
    for (int w = 1; w < std::min<int>(usable_cores(), static_cast<int>(jobs.size())); ++w) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer workers: the others share the streams
        }
    }
    work();
    for (std::thread& t : workers)
        t.join();
    for (stream_job& job : jobs)
        if (job.packed.ok)
            job.stream.replaceStreamData(job.packed.data, QPDFObjectHandle::newName("/FlateDecode"),
                                         QPDFObjectHandle::newNull());
}

void write_pdf_file(QPDF& pdf, const std::filesystem::path& file)
{
    const std::string name = file.string(); // the writer keeps the pointer until it writes
    QPDFWriter writer(pdf, name.c_str());
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
}

// `made` written to `file` with the annotations and the form of `input` (a file of as many
// pages) put back on its pages as the output gets them, for the check to print them with the
// pages; `made` is left without them.
void write_with_annotations(QPDF& made, const std::filesystem::path& input, const std::filesystem::path& file)
{
    QPDF annotated; // read when `made` is written: it holds the data of the appearances
    annotated.setSuppressWarnings(true);
    annotated.processFile(input.string().c_str());
    keep_annotations(annotated, made);
    write_pdf_file(made, file);
    drop_annotations(made);
}


// The pages kept as the input has them because their content decodes to more than `budget`
// lets be read.
void tell_unread(const std::vector<int>& too_large, const detail::decode_budget& budget,
                 std::vector<std::string>& warnings)
{
    if (too_large.empty())
        return;
    warnings.push_back(detail::pages_kept_text(too_large) + (too_large.size() == 1 ? ": its" : ": their") +
                       " content decodes to more than can be read (" + std::to_string(budget.step_limit >> 20) +
                       " MiB a stream, " + std::to_string(budget.left >> 20) + " MiB in all for this file).");
}

// The pages that keep some colour, told together where they keep it for the same reasons.
void tell_colour_left(const std::map<int, std::set<std::string>>& colour_left, std::vector<std::string>& warnings)
{
    std::map<std::string, std::vector<int>> pages_by_reason;
    for (const auto& [page, why] : colour_left) {
        std::string reasons;
        for (const std::string& reason : why)
            reasons += (reasons.empty() ? "" : "; ") + reason;
        pages_by_reason[reasons].push_back(page);
    }
    for (const auto& [reasons, pages] : pages_by_reason)
        warnings.push_back(detail::pages_text(pages) + (pages.size() == 1 ? " keeps" : " keep") + " some colour: " + reasons + ".");
}

} // namespace

// Grey alone: every colour the document draws (its pages and the appearances of its
// annotations and fields) is made grey where it is, by the program itself; Ghostscript's
// grey is wrong on shadings, transparency and uncoloured patterns, and it rewrites every
// page besides. What cannot be made grey is told page by page.
bool detail::engine_state::convert_to_grey(const std::function<bool()>& stop,
                                           std::chrono::steady_clock::time_point deadline, double seconds)
{
    return optimize_in_place(stop, deadline, seconds, "the grey conversion", true, [&](const std::function<bool()>& stopped) {
        // Fonts and images the document will hold are put in first, to be made grey too.
        for (auto& step : doc->before_write)
            if (!step(*this))
                return false;
        doc->before_write.clear();
        const decode_budget budget = budget_for(input_bytes());
        grey_finisher finisher(*doc->pdf, budget, stopped);
        int number = 0;
        for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(*doc->pdf).getAllPages())
            finisher.finish_page(page, ++number);
        optimiser_settings settings;
        settings.to_gray = true;
        settings.stop = stopped;
        std::set<int> unused;
        std::string error;
        const bool shown = convert_appearances(*doc->pdf, settings, {}, {}, finisher, budget, unused, error);
        finisher.finish();
        if (finisher.halted() || !shown)
            return false;
        tell_unread(std::vector<int>(finisher.unread().begin(), finisher.unread().end()), budget, warnings);
        tell_colour_left(finisher.left(), warnings);
        if (auto* p = page())
            p->resource_names.clear();
        return true;
    });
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
    settings.time_limit_seconds = options.time_limit_seconds;
    settings.content_uncompressed = true; // compressed on every core once read back
    // The whole run, every pass of Ghostscript and the work between them, within the time
    // the file is given by its own size and page count (what one pass of Ghostscript gets).
    const double seconds =
        (settings.time_limit_seconds > 0
             ? settings.time_limit_seconds
             : default_time_limit(static_cast<int>(st.doc->pdf->getAllPages().size()), st.input_bytes())) *
        optimiser_time_scale;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(std::max(seconds, 0.0) * 1000.0));
    // With nothing asked to change, Ghostscript is not used: it would write every page
    // anew and convert colours and images on the way. The document is tidied instead
    // (resources no page uses dropped, streams recompressed); what it prints stays.
    if (!settings.to_gray && !settings.text_to_outlines && !settings.downsample)
        return st.optimize_structure(options.stop, deadline, seconds);
    if (settings.to_gray && !settings.text_to_outlines && !settings.downsample)
        return st.convert_to_grey(options.stop, deadline, seconds);
    // Asked between Ghostscript's passes, in them, and in the work's own long loops: the
    // user's stop (a cancel, the end of the program) or the end of the run's time.
    bool heard = false, out_of_time = false;
    settings.stop = [&, asked = options.stop] {
        if (!heard) {
            heard = asked && asked();
            out_of_time = !heard && std::chrono::steady_clock::now() >= deadline;
            heard = heard || out_of_time;
        }
        return heard;
    };
    // What was working when the time ran out: Ghostscript, or the work around it.
    const auto stopped = [&](bool in_ghostscript = false) {
        if (!out_of_time)
            return st.fail("optimize: cancelled");
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.0f", seconds);
        return st.fail(std::string("optimize: ") + (in_ghostscript ? "Ghostscript" : "the optimising") +
                       " did not finish within " + limit + " seconds and was stopped (the time for the whole run)");
    };

    remove_stale_scratch();
    const auto input = scratch_file("optimise-in");
    const auto output = scratch_file("optimise-out");
    const auto made_file = scratch_file("optimise-made");
    const auto bare_file = scratch_file("optimise-bare");
    const auto grey_input = scratch_file("optimise-grey-in");
    const auto grey_kept = scratch_file("optimise-grey-kept");
    const auto appearances_in = scratch_file("optimise-shown");
    const auto appearances_out = scratch_file("optimise-grey");
    const bool ok = detail::guarded(st, "optimize", false, [&] {
        if (!st.write_output(nullptr, &input))
            return false;
        QPDF first;
        first.setSuppressWarnings(true);
        first.processFile(input.string().c_str());
        // A page whose content decodes to more than can be read, within the limits the
        // program keeps everywhere, goes neither to Ghostscript nor to the check of what
        // Ghostscript made (each would decode all of it): it is kept as the input has it.
        const detail::decode_budget file_budget = detail::budget_for(st.input_bytes());
        detail::decode_budget reading = file_budget;
        const detail::resources_kept read = detail::content_within_limits(first, reading, settings.stop);
        if (read.stopped)
            return stopped();
        std::vector<QPDFObjectHandle> first_pages = first.getAllPages();
        std::set<QPDFObjGen> unreadable;
        for (const int page : read.too_large)
            unreadable.insert(first_pages[static_cast<std::size_t>(page - 1)].getObjGen());
        std::vector<int> too_large; // every place of those pages (one may be listed many times)
        for (std::size_t i = 0; i < first_pages.size(); ++i)
            if (unreadable.count(first_pages[i].getObjGen()))
                too_large.push_back(static_cast<int>(i) + 1);
        // Grey: every colour is made grey by the program before Ghostscript, whose own grey
        // is wrong on shadings, transparency and uncoloured patterns, keeps spot colours on
        // plates of their own and makes their shadings pictures. A page kept as it was (as
        // Ghostscript would print it otherwise) is kept so made grey.
        std::filesystem::path given = input;
        std::map<int, std::set<std::string>> colour_before; // what the program could not make grey
        if (settings.to_gray) {
            colour_before = detail::finish_grey_pages(first, file_budget, settings.stop);
            if (heard)
                return stopped();
            write_pdf_file(first, grey_kept);
        }
        for (const int page : too_large)
            first_pages[static_cast<std::size_t>(page - 1)].replaceKey("/Contents", first.newStream(std::string()));
        // Text to outlines draws the text of a font that is not embedded in the font this
        // program's renderers draw it in: Ghostscript is given that font's name, which it
        // draws alike, and the user is told.
        bool renamed = false;
        if (settings.text_to_outlines) {
            page_renderer reader;
            const bool read_fonts = reader.open(input);
            std::set<std::string> told;
            for (detail::font_not_embedded& f : detail::fonts_not_embedded(first, settings.stop)) {
                std::string standard;
                if (read_fonts && f.font.isIndirect())
                    standard = reader.substitute_font(f.font.getObjectID()).value_or("");
                const bool composite = f.font.getKey("/Subtype").isNameAndEquals("/Type0");
                if (!standard.empty() && !composite && !f.font.getKey("/BaseFont").isNameAndEquals("/" + standard)) {
                    f.font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + standard));
                    renamed = true;
                }
                if (told.insert(f.name).second)
                    st.warnings.push_back(f.name + " is not embedded: its text is drawn in " +
                                          (standard.empty() ? std::string("a substitute font")
                                                            : detail::standard_font_drawn_in(standard)) +
                                          ".");
            }
            if (heard)
                return stopped();
        }
        if (settings.to_gray || !too_large.empty() || renamed) {
            write_pdf_file(first, grey_input);
            given = grey_input;
        }
        // Each page is printed as it was and as it is now; one that would print otherwise
        // than the options ask (a colour converted, a box around masked text) keeps the
        // input's form.
        print_check check;
        check.grey = settings.to_gray;
        check.dpi = settings.downsample ? std::clamp(settings.image_dpi / 2.0, 9.0, 36.0) : 36.0;
        // Text drawn as outlines and pictures brought down may move their edges a little (a
        // font's hinting is gone): blocks of a sixth of an inch are compared then, each
        // within 40 of 255 (pictures brought down within a fifth of full ink).
        if (settings.text_to_outlines || settings.downsample) {
            check.block = 6;
            check.most_difference = settings.downsample ? 48 : 40;
        }
        // MuPDF draws text as outlines as it drew the text: its renders are held to blocks of
        // a twelfth of an inch, each within an eighth of full ink.
        if (settings.text_to_outlines && !settings.downsample) {
            check.shown_block = 3;
            check.shown_most_difference = 32;
        }
        check.stop = settings.stop;
        check.time_limit_seconds = settings.time_limit_seconds;
        // The input as the check compares it is written now, and its first pages rendered
        // while Ghostscript works: its pages with the annotations that print, those kept for
        // their content left empty.
        {
            QPDF bare;
            bare.setSuppressWarnings(true);
            bare.processFile(input.string().c_str());
            std::vector<QPDFObjectHandle> pages = bare.getAllPages();
            for (const int page : too_large)
                pages[static_cast<std::size_t>(page - 1)].replaceKey("/Contents", bare.newStream(std::string()));
            write_pdf_file(bare, bare_file);
        }
        std::atomic<bool> ahead_stop{false}, ahead_done{false};
        check_renders ahead;
        bool ahead_made = false;
        print_check ahead_check = check;
        ahead_check.stop = [&ahead_stop] { return ahead_stop.load(); };
        background_work render_ahead(ahead_stop, [&] {
            ahead_made = render_for_check(bare_file, check_renders_ahead(static_cast<int>(first_pages.size())),
                                          ahead_check, ahead, nullptr);
            ahead_done = true;
        });
        if (!render_ahead.started())
            ahead_done = true;
        std::string error;
        if (!optimise_file(given, output, settings, &error))
            return heard ? stopped(true) : st.fail("optimize: " + error);
        QPDF source;
        source.setSuppressWarnings(true);
        source.processFile((settings.to_gray ? grey_kept : input).string().c_str());
        QPDF made;
        made.setSuppressWarnings(true);
        made.processFile(output.string().c_str());
        compress_unfiltered_streams(made);
        // The pages kept for their content are neither read nor printed until they are put
        // back: their content is set aside meanwhile.
        std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> set_aside;
        {
            std::vector<QPDFObjectHandle> pages = source.getAllPages();
            std::set<QPDFObjGen> done;
            for (const int page : too_large)
                if (QPDFObjectHandle object = pages[static_cast<std::size_t>(page - 1)];
                    done.insert(object.getObjGen()).second) {
                    set_aside.emplace_back(object, object.getKey("/Contents"));
                    object.replaceKey("/Contents", source.newStream(std::string()));
                }
        }
        // Ghostscript moved each page's media box to the origin and drew its turn into it:
        // the pages go back into the space of the input's, where its annotations and boxes lie.
        const std::vector<detail::page_not_placed> not_placed = detail::put_pages_back_in_place(source, made);
        const std::set<std::size_t> images_put_back = detail::keep_images(source, made,
                                                                          {settings.to_gray, settings.downsample});
        if (!settings.downsample) {
            // What Ghostscript's images needed (their colour profiles) goes with them: only
            // pages that got an image back have a resource left unused (reading a page's
            // content for its names takes long where text became outlines).
            if (!images_put_back.empty()) {
                QPDFPageDocumentHelper(made).pushInheritedAttributesToPage();
                std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(made).getAllPages();
                for (const std::size_t page : images_put_back)
                    if (page < pages.size())
                        pages[page].removeUnreferencedResources();
            }
            if (!drop_unnamed_colour_spaces(made, settings.stop))
                return stopped();
        }
        // Grey is every plate but black empty: what is still in colour (groups blended in
        // colour, spot colours) is made grey too, or told.
        std::map<int, std::set<std::string>> colour_left;
        if (settings.to_gray) {
            colour_left = detail::finish_grey_pages(made, file_budget, settings.stop);
            if (heard)
                return stopped();
        }
        // Ghostscript's own metadata and document information are not the input's: the
        // output carries the input's, as every output does.
        made.getRoot().removeKey("/Metadata");
        made.getTrailer().removeKey("/Info");
        // Ghostscript neither draws the annotations nor writes them; the input's are put back
        // as they are, and the check prints them on both sides.
        write_with_annotations(made, input, made_file);
        // A page kept gets the input's annotations with the others.
        drop_annotations(source);
        for (auto& [page, contents] : set_aside)
            page.replaceKey("/Contents", contents);
        std::string unchecked;
        // The input's first pages were rendered meanwhile.
        while (!ahead_done && !settings.stop())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (heard)
            return stopped(true);
        render_ahead.finish();
        const std::vector<unsigned> changes =
            pages_print_alike(bare_file, made_file, check, &unchecked, ahead_made ? &ahead : nullptr);
        if (heard)
            return stopped(true);
        const auto new_pages = QPDFPageDocumentHelper(made).getAllPages();
        const auto old_pages = QPDFPageDocumentHelper(source).getAllPages();
        if (new_pages.size() != old_pages.size())
            return st.fail("optimize: the optimised file is incomplete");
        std::vector<int> kept;
        std::map<unsigned, std::vector<int>> kept_by_change; // what they would print otherwise
        std::vector<detail::page_not_placed> kept_not_placed;
        for (std::size_t i = 0; i < new_pages.size(); ++i) {
            const bool unread = std::binary_search(too_large.begin(), too_large.end(), static_cast<int>(i) + 1);
            const auto placed = std::find_if(not_placed.begin(), not_placed.end(), [&](const detail::page_not_placed& p) {
                return p.page == static_cast<int>(i) + 1;
            });
            if (unread || placed != not_placed.end() || changes.size() != new_pages.size() || changes[i] != print_alike) {
                QPDFPageDocumentHelper(made).addPageAt(old_pages[i], true, new_pages[i]);
                QPDFPageDocumentHelper(made).removePage(new_pages[i]);
                if (!unread) {
                    kept.push_back(static_cast<int>(i) + 1);
                    // Where the check could not be made, every page is told kept at once.
                    if (changes.size() == new_pages.size() && placed != not_placed.end())
                        kept_not_placed.push_back(*placed);
                    else if (changes.size() == new_pages.size())
                        kept_by_change[changes[i]].push_back(static_cast<int>(i) + 1);
                }
            }
        }
        tell_unread(too_large, file_budget, st.warnings);
        for (std::string& warning : detail::not_placed_warnings(kept_not_placed, settings.to_gray))
            st.warnings.push_back(std::move(warning));
        if (!unchecked.empty())
            st.warnings.push_back("The optimised pages could not be checked against the input (" + unchecked +
                                  "): every page is kept as it was.");
        else
            for (const auto& [change, pages] : kept_by_change)
                st.warnings.push_back(detail::pages_kept_text(pages) +
                                      (settings.to_gray ? ", made grey by the program" : "") +
                                      ": optimised by Ghostscript, " + (pages.size() == 1 ? "it" : "they") +
                                      " would print otherwise (" + print_change_text(change) + ").");
        QPDFWriter writer(made);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        std::string bytes(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        const std::shared_ptr<QPDF> before = st.doc->pdf;
        if (!st.replace_output(std::move(bytes)))
            return false;
        keep_annotations(*before, *st.doc->pdf);
        // Text to outlines leaves no text a viewer would draw in a font: what prints gets its
        // appearance first, and a form asks no more for its fields' appearances to be made.
        if (settings.text_to_outlines)
            detail::make_appearances(st, false, "as outlines");
        if (settings.to_gray || settings.text_to_outlines) {
            const detail::decode_budget budget = detail::budget_for(st.input_bytes());
            detail::grey_finisher finisher(*st.doc->pdf, budget, settings.stop);
            std::string error;
            std::set<int> left_as_they_are;
            const std::string kept = settings.to_gray && settings.text_to_outlines ? "colours and text"
                                     : settings.to_gray                            ? "colours"
                                                                                   : "text";
            if (!detail::convert_appearances(*st.doc->pdf, settings, appearances_in, appearances_out, finisher, budget,
                                             left_as_they_are, error)) {
                if (heard)
                    return stopped(true);
                st.warnings.push_back("The appearances of annotations and form fields keep their " + kept + ": " +
                                      error + ".");
            } else if (!left_as_they_are.empty()) {
                const std::vector<int> pages(left_as_they_are.begin(), left_as_they_are.end());
                st.warnings.push_back(detail::pages_text(pages) + ": the appearance of an annotation is too large to be converted and keeps its " +
                                      kept + ".");
            }
            if (settings.to_gray) {
                finisher.finish();
                if (heard)
                    return stopped();
                for (const auto& [page, why] : finisher.left())
                    colour_left[page].insert(why.begin(), why.end());
            }
        }
        // A page kept keeps what the program could not make grey.
        for (int page : kept) {
            colour_left.erase(page);
            if (const auto before = colour_before.find(page); before != colour_before.end())
                colour_left[page] = before->second;
        }
        for (int page : too_large)
            colour_left.erase(page);
        tell_colour_left(colour_left, st.warnings);
        // What was copied from the document as it was is read from it when the output is
        // written: it stays until then.
        st.doc->sources.push_back(before);
        return true;
    });
    std::error_code ignored;
    for (const auto& file : {input, grey_input, grey_kept, output, made_file, bare_file, appearances_in, appearances_out})
        std::filesystem::remove(file, ignored);
    return ok;
}

} // namespace engine
