#pragma once
// JPEG 2000 pictures for fixtures that the tests and the benchmarks make: a raster of 8-bit
// samples encoded by OpenJPEG, as a JP2 file (its colour given by its header, an alpha
// channel marked as one) or as a bare code stream, losslessly or at a compression ratio;
// and a JP2 file of indices into a palette of its own.
// Header-only; whoever includes it links OpenJPEG (libopenjp2).
#include "engine/raster.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vexa_test {

struct jpx_options {
    bool codestream = false; // a bare code stream, without the JP2 boxes
    bool alpha = false;      // the raster's last channel is an alpha channel
    bool cmyk = false;       // four colour channels are CMYK (JP2 only says so)
    float ratio = 0;         // compression ratio of a lossy picture; 0: lossless
};

namespace jpx_detail {

struct sink {
    std::string bytes;
    std::size_t at = 0;
};

inline OPJ_SIZE_T write(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* s = static_cast<sink*>(user);
    if (s->bytes.size() < s->at + size)
        s->bytes.resize(s->at + size);
    std::memcpy(s->bytes.data() + s->at, buffer, size);
    s->at += size;
    return size;
}

inline OPJ_OFF_T skip(OPJ_OFF_T size, void* user)
{
    auto* s = static_cast<sink*>(user);
    s->at += static_cast<std::size_t>(size);
    if (s->bytes.size() < s->at)
        s->bytes.resize(s->at);
    return size;
}

inline OPJ_BOOL seek(OPJ_OFF_T at, void* user)
{
    auto* s = static_cast<sink*>(user);
    s->at = static_cast<std::size_t>(at);
    if (s->bytes.size() < s->at)
        s->bytes.resize(s->at);
    return OPJ_TRUE;
}

inline void quiet(const char*, void*) {}

} // namespace jpx_detail

/// `picture` (1 to 5 channels of 8 bits) as JPEG 2000; none when OpenJPEG fails.
inline std::optional<std::string> encode_jpx(const engine::raster& picture, const jpx_options& options = {})
{
    const int channels = picture.channels;
    if (channels < 1 || channels > 5 || picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height * channels)
        return std::nullopt;
    std::vector<opj_image_cmptparm_t> parameters(static_cast<std::size_t>(channels));
    for (auto& p : parameters) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(picture.width);
        p.h = static_cast<OPJ_UINT32>(picture.height);
        p.prec = 8;
        p.sgnd = 0;
    }
    const int colours = channels - (options.alpha ? 1 : 0);
    const OPJ_COLOR_SPACE space = colours == 1   ? OPJ_CLRSPC_GRAY
                                  : colours == 4 ? (options.cmyk ? OPJ_CLRSPC_CMYK : OPJ_CLRSPC_UNSPECIFIED)
                                  : colours == 3 ? OPJ_CLRSPC_SRGB
                                                 : OPJ_CLRSPC_UNSPECIFIED;
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(channels), parameters.data(), space);
    if (!image)
        return std::nullopt;
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(picture.width);
    image->y1 = static_cast<OPJ_UINT32>(picture.height);
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    for (int c = 0; c < channels; ++c) {
        for (std::size_t i = 0; i < pixels; ++i)
            image->comps[c].data[i] = picture.pixels[i * channels + static_cast<std::size_t>(c)];
        image->comps[c].alpha = options.alpha && c == channels - 1 ? 1 : 0;
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.cp_disto_alloc = 1;
    settings.tcp_rates[0] = options.ratio > 0 ? options.ratio : 0;
    settings.irreversible = options.ratio > 0 ? 1 : 0;
    settings.tcp_mct = colours == 3 ? 1 : 0; // RGB through the colour transform
    // As many resolutions as the picture's size allows, at most six.
    settings.numresolution = 1;
    while (settings.numresolution < 6 && (std::min(picture.width, picture.height) >> settings.numresolution) >= 1)
        ++settings.numresolution;
    opj_codec_t* codec = opj_create_compress(options.codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_set_error_handler(codec, jpx_detail::quiet, nullptr);
    opj_set_warning_handler(codec, jpx_detail::quiet, nullptr);
    opj_set_info_handler(codec, jpx_detail::quiet, nullptr);
    jpx_detail::sink out;
    bool ok = opj_setup_encoder(codec, &settings, image);
    opj_stream_t* stream = nullptr;
    if (ok) {
        stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
        opj_stream_set_user_data(stream, &out, nullptr);
        opj_stream_set_write_function(stream, jpx_detail::write);
        opj_stream_set_skip_function(stream, jpx_detail::skip);
        opj_stream_set_seek_function(stream, jpx_detail::seek);
        ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    }
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        return std::nullopt;
    return out.bytes;
}

/// A JP2 file whose samples are `indices` (one 8-bit channel) into a palette of RGB entries
/// (`palette`, three bytes each), as its palette and component-mapping boxes give it; none
/// when OpenJPEG fails.
inline std::optional<std::string> palette_jp2(const engine::raster& indices, const std::string& palette)
{
    const auto be = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = bytes - 1; i >= 0; --i)
            out += static_cast<char>(v >> (8 * i) & 0xFF);
        return out;
    };
    const auto box = [&](const char* type, const std::string& content) {
        return be(static_cast<std::uint32_t>(8 + content.size()), 4) + type + content;
    };
    jpx_options bare;
    bare.codestream = true;
    const auto code = encode_jpx(indices, bare);
    if (!code || indices.channels != 1)
        return std::nullopt;
    const auto entries = static_cast<std::uint32_t>(palette.size() / 3);
    const std::string header =
        box("ihdr", be(static_cast<std::uint32_t>(indices.height), 4) + be(static_cast<std::uint32_t>(indices.width), 4) +
                        be(1, 2) + std::string("\x07\x07\x00\x00", 4)) +
        box("colr", std::string("\x01\x00\x00", 3) + be(16, 4)) +
        box("pclr", be(entries, 2) + std::string("\x03\x07\x07\x07", 4) + palette) +
        box("cmap", std::string("\x00\x00\x01\x00\x00\x00\x01\x01\x00\x00\x01\x02", 12));
    return box("jP  ", "\r\n\x87\n") + box("ftyp", "jp2 " + be(0, 4) + "jp2 ") + box("jp2h", header) + box("jp2c", *code);
}

} // namespace vexa_test
