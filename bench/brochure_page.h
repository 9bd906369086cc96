#pragma once
// What the PDF TO JPEG benchmarks' brochure pages hold beside their photograph: boxes in
// four CMYK colours and a column of 30 lines of body text; and the brochure of photographs
// the replays make.
#include "album_bench_photos.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace bench_brochure {

/// The boxes along `boxes_y` (points from the bottom) and the text below the photo on the
/// current page, which is page `page` of the brochure.
inline void boxes_and_text(engine::pdf_engine& pdf, int page, double boxes_y)
{
    const double colours[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        pdf.set_color_space(engine::device_space::cmyk);
        pdf.set_fill_color({colours[i][0], colours[i][1], colours[i][2], colours[i][3]});
        pdf.rectangle(50 + i * 125, boxes_y, 110, 40, engine::paint::fill);
    }
    pdf.set_fill_color({0, 0, 0, 1});
    pdf.set_font("DejaVu Sans", 0, 10);
    for (int line = 0; line < 30; ++line)
        pdf.write_text(50, 390 - line * 12,
                       "Page " + std::to_string(page) + " line " + std::to_string(line) +
                           ": a line of body text as a brochure has it.");
}

/// A photograph of 1600 x 1067 (a gradient and a checker under fine grain, different for
/// every seed), encoded at quality 90 as a camera or a layout program would leave it.
inline std::string brochure_photo(unsigned seed)
{
    return engine::encode_jpeg(album_bench::grainy_photo(1600, 1067, seed, {.shift_step = 16, .cell = 40, .grain = 31}),
                               90, nullptr)
        .value_or(std::string());
}

/// A brochure of `pages` A4 pages, on each what `photo` places (given the page's number),
/// then boxes along `boxes_y` and the column of text.
inline void brochure(const std::filesystem::path& file, int pages, double boxes_y,
                     const std::function<void(engine::pdf_engine&, int)>& photo)
{
    engine::pdf_engine pdf;
    pdf.create_document(file);
    for (int p = 1; p <= pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(595.28);
        pdf.set_page_height(841.89);
        photo(pdf, p);
        boxes_and_text(pdf, p, boxes_y);
    }
    pdf.close_document();
}

/// The brochure of the replays: each page its own photograph (placed 495 x 330 pt).
inline void photo_brochure(const std::filesystem::path& file, int pages)
{
    brochure(file, pages, 770, [](engine::pdf_engine& pdf, int page) {
        const std::string jpeg = brochure_photo(static_cast<unsigned>(page));
        pdf.insert_image(50, 420, 495, 330, std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()));
    });
}

} // namespace bench_brochure
