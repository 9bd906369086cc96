#pragma once
// The size of an input page as imposition sees it: the crop box (the media box when the
// crop box is missing or under 1 point wide), width and height swapped for a page turned
// a quarter turn either way.
#include "engine/pdf_engine.h"

#include <QString>

namespace toolkit {

struct page_size {
    double width = 0;
    double height = 0;
    int rotation = 0; // the page's /Rotate normalised to 0, 90, 180 or 270
};

/// The size of page `page` of the engine's current import file.
page_size read_page_size(const engine::pdf_engine& pdf, int page);

/// "Pages <first> and <second> are of different sizes."
QString different_sizes_message(int first, int second);

/// A rotation in degrees normalised to 0..359 (-90 -> 270).
int normalised_rotation(int degrees);

} // namespace toolkit
