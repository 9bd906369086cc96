#pragma once
// An input file the engine reads pages from, and what it reads of them once.
#include "engine/pdf_engine.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::detail {

// What the engine reads of an input page over and over while it places it (its boxes and
// turn, inherited from the page tree or its own), read once: each lookup walks up the
// tree and reads the numbers from their text. Kept for every page of the file, so the
// boxes and the unit are kept as numbers of the values the file's pages have
// (import_file::box_values, unit_values): a run of pages of a few sizes holds each size
// once, and a page 20 bytes, not the 96 its two boxes and unit took.
struct page_reading {
    std::uint32_t boxes[2] = {0, 0}; // media, crop: 0 for none, else 1 + the value's place
    std::uint32_t unit = 0;          // the value's place in unit_values
    std::int32_t turn = 0;
    std::uint8_t known = 0; // a bit each: media box, crop box, turn, unit
};

// What was built for an input file's annotations that had no appearance
// (annotation_appearances.h).
struct built_appearances;

// An open input file. The QPDF is shared with every output that copied from it, so its data
// stays readable until those outputs are written, even after close_import_file.
struct import_file {
    std::shared_ptr<QPDF> pdf;
    std::filesystem::path path;
    std::string password;
    std::vector<QPDFPageObjectHelper> pages;
    bool open = true;
    std::shared_ptr<built_appearances> appearances; // made by the first page that needed them
    // By page, as they were read. Not kept once an output has taken the file's own
    // document: its pages are then the output's, and change.
    std::vector<page_reading> read;
    bool adopted = false;

    /// The bytes the engine's own tables of the file's pages hold (`pages`, `read` and the
    /// values it numbers).
    std::size_t held_bytes() const;

    /// The page's media box, or its crop box, as it inherits it (rect_of of the attribute).
    std::optional<rect> box(std::size_t index, bool crop);
    /// The page's crop box as a viewer shows it: cut to the media box (an empty rect when
    /// the two do not meet); nullopt when the page has no crop box.
    std::optional<rect> shown_crop_box(std::size_t index);
    /// The page's /Rotate as stored, in whole degrees (0 when it has none).
    int turn(std::size_t index);
    /// The page's /UserUnit (user_unit_of).
    double unit(std::size_t index);
    /// The file's pages (qpdf's list of them), read anew: what was read of earlier ones is
    /// forgotten.
    void take_pages(const std::vector<QPDFObjectHandle>& all);
    /// What page `index` has or inherits for an attribute of the page tree (/MediaBox,
    /// /CropBox, /Rotate, /Resources), as qpdf's getAttribute finds it (no copy made).
    QPDFObjectHandle attribute(std::size_t index, const std::string& key);
    /// Page `index`, just read, takes the previous page's /Type and box arrays where its own
    /// read the same, and its content streams the previous stream's /Filter name: each page
    /// of a file holds its own parsed copy of them, about 1.5 KiB a page of a run of like
    /// pages. They are direct objects, so a file written with these pages is the same, and
    /// nothing changes them in place (a box is set by giving the page a new array).
    void share_like_parts(std::size_t index);

private:
    /// What was read of page `index` so far (`read` sized to the pages first).
    page_reading& reading(std::size_t index);
    // What a node above the pages gives those below it that lack `key`, and the nodes the
    // walk up from it met: the pages of a file share a few such nodes, each walked once.
    struct above_pages {
        QPDFObjectHandle value;
        std::vector<QPDFObjGen> path;
    };
    std::map<std::pair<QPDFObjGen, std::string>, above_pages> above_;
    // The distinct boxes and units the pages read (page_reading), each once; a value is
    // looked for among the last few kept, so a run of like pages adds none and the worst
    // (every page a size of its own) one a page.
    std::vector<rect> box_values_;
    std::vector<double> unit_values_;
    std::uint32_t box_number(const std::optional<rect>& box);
    std::uint32_t unit_number(double unit);
    // The parts share_like_parts last kept, by key, and how they read.
    struct like_part {
        QPDFObjectHandle object;
        std::string text;
    };
    std::map<std::string, like_part, std::less<>> like_;
};

} // namespace engine::detail
