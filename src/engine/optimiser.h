#pragma once
// PDF optimising through Ghostscript's library (pdfwrite), called with an argument
// vector, never through a shell. Ghostscript works in a worker process: this program
// started again, which runs the library and ends before main() (see optimiser.cpp). A
// file that keeps Ghostscript busy for ever (Type 3 glyphs that draw each other) is
// stopped at a time limit or by a cancel, and the caller's thread is free meanwhile. Workers
// run side by side; where none can be started, Ghostscript runs in this process, one run at
// a time.
#include "engine/raster.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct optimiser_settings {
    bool to_gray = false;          // convert every colour to DeviceGray
    bool text_to_outlines = false; // draw text as paths: no fonts left in the output
    bool downsample = false;       // lower the resolution of images and recompress them
    int image_dpi = 150;           // with downsample: the resolution images are brought to
    int min_image_dpi = 0;         // with downsample: only images above this are lowered
    int jpeg_quality = 85;         // with downsample: JPEG quality 1 to 100
    // The pages' content left uncompressed, for the caller to compress (Ghostscript's own
    // compression, on one core, takes about half of its time on a page of text as outlines).
    bool content_uncompressed = false;
    std::function<bool()> stop{};  // asked about 30 times a second while Ghostscript works: true stops it
    double time_limit_seconds = 0; // the longest Ghostscript may work; 0: default_time_limit
};

/// The time limit, in seconds, for a file of `pages` pages and `file_bytes` bytes when none
/// is given: a minute, and two seconds a page, but no more than a second for every 10 KB of
/// the file. A small file whose page tree names one page thousands of times is stopped in
/// about a minute, not after hours.
double default_time_limit(int pages, std::uintmax_t file_bytes);

/// Every time limit is multiplied by this (tests shrink it; 1 in the program).
extern double optimiser_time_scale;

/// How the optimiser's scratch files and folders in the system's temporary folder begin
/// (after the leading dot of this program's temporary names), Ghostscript's own included.
inline constexpr std::string_view scratch_prefix = "vexa-optimise-";

/// Removes from the system's temporary folder the scratch files and folders that optimiser
/// runs which have ended (killed midway) left there.
void remove_stale_scratch();

/// Rewrites `input` into `output` (written under a temporary name in the output's folder,
/// then renamed; `output` may be `input`). False with a message in `error` on failure,
/// also when it was stopped or ran out of time (nothing is written then).
bool optimise_file(const std::filesystem::path& input, const std::filesystem::path& output,
                   const optimiser_settings& settings, std::string* error);

/// How a page is compared with the page it was made from.
struct print_check {
    bool grey = false;             // the colours were asked to become grey: grey renders are compared
    double dpi = 36;               // the resolution of the renders (lower where images were brought down)
    int block = 3;                 // pixels a side of the blocks compared (more where edges were asked to move)
    int most_difference = 32;      // of 255: the most a block's average may differ on a plate
    // MuPDF draws a font's glyphs as it draws their outlines (no hinting): its renders may be
    // held to finer blocks (0: as above), where a line of small text that went missing or
    // moved shows.
    int shown_block = 0;
    int shown_most_difference = 0;
    std::function<bool()> stop{};  // as optimiser_settings::stop
    double time_limit_seconds = 0; // for each Ghostscript render; 0: default_time_limit
};

/// What a page of an optimised file prints otherwise than the page it was made from, told by
/// what the input draws where the renders differ; flags, none when it prints alike.
enum print_change : unsigned {
    print_alike = 0,
    image_changed = 1,   // where the input draws an image
    drawing_changed = 2, // where it draws neither text nor an image
    text_changed = 4,    // where it draws text: missing or moved
    colour_kept = 8,     // colour left where grey was asked
};

/// The changes of `changes` in words, joined by "; " ("an image changed; text missing or
/// moved"); empty for none.
std::string print_change_text(unsigned changes);

/// The renders the check makes of pages `first` to `last` of a file.
struct check_renders {
    int first = 1, last = 0;
    std::vector<raster> shown, printed; // MuPDF's and Ghostscript's, a page each
};

/// How many pages of a file of `pages` render_for_check makes ahead: those of the check's
/// first batch.
int check_renders_ahead(int pages);

/// The check's renders of pages 1 to `last` (at most check_renders_ahead) of `file`, made
/// ahead of pages_print_alike (while Ghostscript rewrites the file, on a thread of its own).
/// False, with the reason in `error`, when they cannot be made or `check.stop` answered true.
bool render_for_check(const std::filesystem::path& file, int last, const print_check& check, check_renders& renders,
                      std::string* error);

/// For each page of `after`, what it prints otherwise than the same page of `before`, which
/// has as many pages (print_alike where nothing): rendered as they print (the annotations
/// that print drawn, optional content as set for printing) by MuPDF and by Ghostscript on
/// each process plate (or in grey), averaged over blocks of `check.block` pixels a side, no
/// block of any plate may differ by more than `check.most_difference`. Both renderers draw
/// fills exactly where their outlines lie, so the edges of glyphs, their hinting and
/// anti-aliasing are no change. Empty, with a message in `error`, when a file cannot be
/// rendered or the page counts differ. `ahead` (optional): the renders of `before` made
/// ahead with the same check, taken where they are of the first pages compared.
std::vector<unsigned> pages_print_alike(const std::filesystem::path& before, const std::filesystem::path& after,
                                        const print_check& check, std::string* error,
                                        check_renders* ahead = nullptr);

} // namespace engine
