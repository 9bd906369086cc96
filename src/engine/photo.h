#pragma once
// Photographs prepared for placing: decoded once at the size they are placed at, turned
// upright by their orientation tag, cut to a part, and encoded once as JPEG, so the PDF
// engine passes the result through unchanged. Safe to call from several threads at once
// (each call has its own pictures); nothing throws.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

/// A part of an upright picture, in its full-size pixels from the top-left corner.
struct photo_box {
    int x = 0, y = 0, width = 0, height = 0;
};

struct photo_request {
    std::filesystem::path file;
    /// The part wanted, given the full-size upright width and height; empty: the whole.
    std::function<photo_box(int width, int height)> part;
    /// The most pixels across and down the part needs where it is placed (placed size times
    /// the resolution wanted); 0 keeps the part's own pixels. A picture is never enlarged.
    int target_width = 0;
    int target_height = 0;
    int quality = 90; // JPEG quality of what is encoded
    /// When set, the part is also written here as a JPEG at full resolution, upright and
    /// with its orientation tag 1 (temporary name, then renamed).
    std::filesystem::path copy_to;
    /// Called with the most memory the preparation will hold before it reads the file, and
    /// with the same amount when it is done: a caller that runs several preparations at once
    /// keeps their sum within a budget (acquire may wait).
    std::function<void(std::size_t bytes)> acquire;
    std::function<void(std::size_t bytes)> release;
};

struct prepared_photo {
    bool ok = false;
    std::string error;       // why it failed (the file's name included)
    std::string jpeg;        // the encoded part, at the request's quality
    int width = 0;           // pixels of `jpeg`
    int height = 0;
    int source_width = 0;    // the upright full-size picture
    int source_height = 0;
    int stored_width = 0;    // the picture as stored, before its orientation tag turns it
    int stored_height = 0;
    std::string copy_error;  // the copy could not be written (the photo itself is fine)
};

/// Prepares one photograph. A JPEG is decoded with a size hint, so the decoder scales in
/// the DCT domain to the smallest step that still covers the target; the colour space is
/// kept (grey, RGB or CMYK) with the file's ICC profile; transparency is painted on white.
prepared_photo prepare_photo(const photo_request& request);

/// Whether a photograph can be placed, judged as prepare_photo judges it (a file that is
/// cut short or damaged, one too large to decode, one no picture can be read from), by
/// decoding all its data at the smallest scale its decoder has; nothing is encoded that
/// is kept. On success `stored_width` and `stored_height` give its size as stored.
prepared_photo check_photo(const std::filesystem::path& file);

/// How many threads the picture library may use inside one operation. A caller that runs
/// several preparations side by side sets 1, so the cores are not shared twice over.
void set_picture_threads(int threads);

} // namespace engine
