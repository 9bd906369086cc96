#pragma once
// PDF optimising through Ghostscript's library (pdfwrite), called in-process with an
// argument vector, never through a shell. One Ghostscript instance runs at a time in the
// process; concurrent calls wait for each other.
#include <filesystem>
#include <string>

namespace engine {

struct optimiser_settings {
    bool to_gray = false;          // convert every colour to DeviceGray
    bool text_to_outlines = false; // draw text as paths: no fonts left in the output
    bool downsample = false;       // lower the resolution of images and recompress them
    int image_dpi = 150;           // with downsample: the resolution images are brought to
    int min_image_dpi = 0;         // with downsample: only images above this are lowered
    int jpeg_quality = 85;         // with downsample: JPEG quality 1 to 100
};

/// Rewrites `input` into `output` (written under a temporary name in the output's folder,
/// then renamed; `output` may be `input`). False with a message in `error` on failure.
bool optimise_file(const std::filesystem::path& input, const std::filesystem::path& output,
                   const optimiser_settings& settings, std::string* error);

} // namespace engine
