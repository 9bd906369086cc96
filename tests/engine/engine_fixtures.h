#pragma once
// Input files made by the engine tests, and ways to look at what the engine wrote:
// rendering with pdftoppm, qpdf --check, reading objects back with qpdf.
#include "engine/pdf_engine.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine_test {

// One page of a made input file. Boxes are [left bottom right top] in points.
struct page_spec {
    engine::rect media{0, 0, 595.28, 841.89};
    std::optional<engine::rect> crop, trim, bleed, art;
    int rotate = 0;
    double user_unit = 1; // written as /UserUnit when not 1
    // Each entry becomes one content stream; empty = the marker squares of marker_content().
    std::vector<std::string> contents;
};

struct file_spec {
    std::vector<page_spec> pages;
    bool inherit_boxes = false; // MediaBox, CropBox and Rotate of page 1 on the page tree
    bool compress = true;
};

// A red 20 pt square at the lower-left corner of the box and a blue one at its upper-right.
std::string marker_content(const engine::rect& box);

// Writes the file and returns its path.
std::filesystem::path make_pdf(const std::filesystem::path& file, const file_spec& spec);
std::filesystem::path make_pdf(const std::filesystem::path& file, std::vector<page_spec> pages);

// A page whose graphics state is named "#Sqt1" (written "/#23Sqt1", as some producers do)
// and a page entry whose value is the name "a#41" (written "/a#2341"), an array object of
// that page holding "b#42" and an object holding a key "c#43" in an array, and a second page.
std::filesystem::path make_hash_names_pdf(const std::filesystem::path& file);

// A rendered page (RGB, top row first).
struct image {
    int width = 0, height = 0;
    double dpi = 0;
    double page_height_pt = 0;
    std::vector<std::uint8_t> rgb;
    // The colour at a point given in PDF points of the page as shown (origin lower-left).
    std::array<int, 3> at(double x_pt, double y_pt) const;
};

// Renders one page with pdftoppm; an empty image when it fails.
image render(const std::filesystem::path& pdf, int page, double dpi = 36);

// qpdf --check; returns the output, with ok set when the file is clean.
struct check_result {
    bool ok = false;
    std::string output;
};
check_result qpdf_check(const std::filesystem::path& pdf);

// The decoded content of an output page (all its content streams joined).
std::string page_content(const std::filesystem::path& pdf, int page);

// qpdf --json output of a file.
std::string qpdf_json(const std::filesystem::path& pdf);

bool is_red(const std::array<int, 3>& c);
bool is_blue(const std::array<int, 3>& c);
bool is_white(const std::array<int, 3>& c);
bool is_black(const std::array<int, 3>& c);

} // namespace engine_test
