#pragma once
// What the page-information window ("PDF Information") knows of one document:
// page count, each page's displayed size and rotation, and the five page boxes
// of every page, read through the PDF engine; and the two texts made from them,
// the page report and the rows of the box table. No widgets here.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engine/pdf_engine.h"

namespace pdftools {

using page_rect = std::optional<engine::rect>;

struct page_info {
    std::int64_t pc = 0;         // the engine's page count
    std::int64_t page_count = 0; // the same; the report reads this one
    // Displayed width, height and rotation of page n at element n; element 0
    // is a placeholder 0 once a document has been read.
    std::vector<double> pg_w, pg_h, pg_r;
    // Page n's boxes at element n - 1; an element holds no rectangle where the
    // page has no such box.
    std::vector<page_rect> mediabox, cropbox, artbox, trimbox, bleedbox;
    double min_wd = 0, max_wd = 0, min_ht = 0, max_ht = 0;
    bool diff_size = false;
    bool diff_rot = false;
};

/// Reads `file` through `pdf` into `info`, replacing everything it held. A file
/// the engine cannot open leaves `info` describing no pages and returns the
/// message for the user; one read only by repairing it is read as repaired and
/// returns the warning for the user; empty otherwise. `stop`, asked every few hundred
/// pages, gives the read up: `info` then describes no pages, and nothing is to be told.
QString read_page_info(engine::pdf_engine& pdf, const std::filesystem::path& file, page_info& info,
                       const std::function<bool()>& stop = {});

/// The page report in `unit` ("mm", "in", "cm" or "pt"), lines ended by a
/// carriage return. `differing` tells whether it is the report of differing
/// pages (shown left-aligned).
QString page_report(const page_info& info, const QString& unit, bool* differing = nullptr);

/// The box table's rows: for each chosen page its Media, Crop, Art, Trim and
/// Bleed boxes that exist (name, page, left, bottom, width, height in `unit`)
/// and an empty row. `page_no` empty chooses every page; otherwise the number
/// it begins with, fraction dropped. A page outside the document gives no rows.
std::vector<QStringList> box_rows(const page_info& info, const QString& page_no, const QString& unit);

/// What is wrong with the page field `page_no` for the analysed file `file_name`: empty
/// when it chooses a page of it (or every page, or no file has been read); otherwise
/// "The page field reads ..., but ... has N pages: ...".
QString page_no_problem(const page_info& info, const QString& page_no, const QString& file_name);

} // namespace pdftools
