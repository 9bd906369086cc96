#pragma once
// A file of small soft-masked pictures, for the tests of the optimiser's page check.
// Header-only.
#include "numbered_objects_pdf.h"
#include "type1_font.h"

#include <sstream>
#include <string>
#include <vector>

namespace vexa_test {

// A4 pages with a crop box and turned a quarter (as a paper's landscape figure page is):
// each draws a caption in an embedded Type 1 font and a small soft-masked picture (80 x 80
// pixels of colour under an 80 x 80 soft mask of a disc) `width` points wide at (`x`, `y`),
// where one of its edges falls exactly between two pixels of the check's renders, and beside it
// the same picture 3 points wide at (100.3, 500.2). The picture at (`x`, `y`) may hold other
// pixels (the same, darker) or another mask (a smaller disc), be drawn at half opacity, or
// not at all.
struct picture_page {
    double width = 6, x = 401.5, y = 651.5;
    bool other_pixels = false, other_mask = false, faded = false, drawn = true;
};

inline std::string small_pictures_pdf(const std::vector<picture_page>& pages)
{
    std::vector<pdf_object> objects = {{"<< /Type /Catalog /Pages 2 0 R >>"}, {}};
    const auto font = embedded_type1_objects("NimbusRoman-Regular", 3);
    if (font.size() != 3)
        return {};
    objects.insert(objects.end(), font.begin(), font.end());
    std::string pixels[2], masks[2];
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            pixels[0] += {static_cast<char>(x * 37 % 256), static_cast<char>(y * 91 % 256),
                          static_cast<char>(x * y % 256)};
            pixels[1] += {static_cast<char>(x * 37 % 256 / 4), static_cast<char>(y * 91 % 256 / 4),
                          static_cast<char>(x * y % 256 / 4)};
            const int r = (x - 40) * (x - 40) + (y - 40) * (y - 40);
            masks[0] += static_cast<char>(r < 1600 ? 255 : 0);
            masks[1] += static_cast<char>(r < 400 ? 255 : 0);
        }
    // Object numbers: 6 and 7 the masks, 8 to 11 the pictures (pixels, mask), 12 the opacity.
    for (const std::string& mask : masks)
        objects.push_back({"<< /Type /XObject /Subtype /Image /Width 80 /Height 80 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8 >>",
                           mask});
    for (int p = 0; p < 2; ++p)
        for (int m = 0; m < 2; ++m)
            objects.push_back({"<< /Type /XObject /Subtype /Image /Width 80 /Height 80 /ColorSpace /DeviceRGB "
                               "/BitsPerComponent 8 /SMask " +
                                   std::to_string(6 + m) + " 0 R >>",
                               pixels[p]});
    objects.push_back({"<< /Type /ExtGState /ca 0.5 >>"});
    std::string kids;
    for (const picture_page& p : pages) {
        const int picture = 8 + 2 * (p.other_pixels ? 1 : 0) + (p.other_mask ? 1 : 0);
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] /CropBox [0.5 0.5 594.5 "
                           "841.5] /Rotate 270 /Resources << /Font << /F 3 0 R >> /XObject << /Im 8 0 R /Other " +
                           std::to_string(picture) + " 0 R >> /ExtGState << /Half 12 0 R >> >> /Contents " +
                           std::to_string(objects.size() + 2) + " 0 R >>"});
        std::ostringstream content;
        content << "q 3 0 0 3 100.3 500.2 cm /Im Do Q ";
        if (p.drawn)
            content << "q " << (p.faded ? "/Half gs " : "") << p.width << " 0 0 " << p.width << ' ' << p.x << ' ' << p.y
                    << " cm /Other Do Q ";
        content << "BT /F 9 Tf 110 480 Td (Figure 3: the plates) Tj ET";
        objects.push_back({"<< >>", content.str()});
    }
    objects[1].dict = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return numbered_objects_pdf(objects);
}

} // namespace vexa_test
