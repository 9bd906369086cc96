// Which layers of an input show is its catalog's: an output that shows the input's pages,
// whether as its own pages or placed on sheets, and from one input or several, keeps a
// layer hidden in its input hidden and a shown one shown.
#include "common/test_support.h"
#include "engine/pdf_engine.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using handle = QPDFObjectHandle;

// A 200 x 200 pt page with a red square in a layer hidden by default (lower left) and a
// green one in a layer shown (upper right); the layers' names end in `tag`.
fs::path make_layered(const fs::path& file, const std::string& tag)
{
    QPDF pdf;
    pdf.emptyPDF();
    handle hidden = pdf.makeIndirectObject(handle::parse("<< /Type /OCG /Name (hidden " + tag + ") >>"));
    handle shown = pdf.makeIndirectObject(handle::parse("<< /Type /OCG /Name (shown " + tag + ") >>"));
    handle props = handle::newDictionary();
    props.replaceKey("/OCGs", handle::newArray({hidden, shown}));
    handle config = handle::newDictionary();
    config.replaceKey("/OFF", handle::newArray({hidden}));
    props.replaceKey("/D", config);
    pdf.getRoot().replaceKey("/OCProperties", props);
    handle page = pdf.makeIndirectObject(handle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>"));
    handle resources = handle::newDictionary();
    resources.replaceKey("/Properties", handle::newDictionary());
    resources.getKey("/Properties").replaceKey("/H", hidden);
    resources.getKey("/Properties").replaceKey("/S", shown);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", handle::newStream(&pdf, "/OC /H BDC 1 0 0 rg 10 10 80 80 re f EMC "
                                                         "/OC /S BDC 0 1 0 rg 110 110 80 80 re f EMC\n"));
    QPDFPageDocumentHelper(pdf).addPage(page, false);
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return file;
}

// The colour at a point of page `page` (PDF points from the lower left) rendered at 72 dpi.
std::array<int, 3> colour_at(const fs::path& pdf, int page, int x, int y)
{
    const fs::path out = pdf.parent_path() / "shot.ppm";
    const auto r = vexa_test::run_command(
        {"mutool", "draw", "-q", "-r", "72", "-F", "ppm", "-o", out.string(), pdf.string(), std::to_string(page)});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string bytes = vexa_test::read_file(out);
    fs::remove(out);
    // "P6\n<width> <height>\n255\n" and the pixels.
    std::size_t at = 2; // past "P6"
    int fields[3] = {};
    for (int& field : fields) {
        at = bytes.find_first_of("0123456789", at);
        if (at == std::string::npos)
            return {-1, -1, -1};
        std::size_t end = bytes.find_first_not_of("0123456789", at);
        field = std::stoi(bytes.substr(at, end - at));
        at = end;
    }
    const int width = fields[0], height = fields[1];
    const std::size_t pixel = at + 1 + 3 * (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x));
    if (pixel + 2 >= bytes.size())
        return {-1, -1, -1};
    return {static_cast<unsigned char>(bytes[pixel]), static_cast<unsigned char>(bytes[pixel + 1]),
            static_cast<unsigned char>(bytes[pixel + 2])};
}

struct layer_case {
    const char* name;
    bool keep_pages; // the output's pages are the inputs' pages (page tools)
    // Makes the output from the two inputs; the spots to look at, as page, x, y of a
    // hidden square and of a shown one.
    std::function<void(engine::pdf_engine&, const fs::path&, const fs::path&)> make;
    std::vector<std::array<int, 3>> hidden, shown;
};

} // namespace

TEST(Layers, ALayerHiddenInTheInputStaysHiddenAndAShownOneShows)
{
    vexa_test::temp_dir dir;
    // MuPDF takes layers of the same name and settings for one, so the two files' differ.
    const fs::path a = make_layered(dir / "a.pdf", "a"), b = make_layered(dir / "b.pdf", "b");
    const std::vector<layer_case> cases = {
        {"the input's page, copied",
         true,
         [](engine::pdf_engine& pdf, const fs::path& a, const fs::path&) {
             pdf.open_import_file(a);
             pdf.import_file_page(1);
         },
         {{1, 50, 50}},
         {{1, 150, 150}}},
        {"the input's own document",
         true,
         [](engine::pdf_engine& pdf, const fs::path& a, const fs::path&) {
             pdf.open_import_file(a);
             EXPECT_TRUE(pdf.adopt_import_file());
             pdf.import_file_page(1);
         },
         {{1, 50, 50}},
         {{1, 150, 150}}},
        {"pages of two inputs, one after the other",
         true,
         [](engine::pdf_engine& pdf, const fs::path& a, const fs::path& b) {
             pdf.open_import_file(a);
             pdf.import_file_page(1);
             pdf.open_import_file(b);
             pdf.import_file_page(1);
         },
         {{1, 50, 50}, {2, 50, 50}},
         {{1, 150, 150}, {2, 150, 150}}},
        {"pages of two inputs placed side by side on a sheet",
         false,
         [](engine::pdf_engine& pdf, const fs::path& a, const fs::path& b) {
             pdf.append_page();
             pdf.set_page_width(400);
             pdf.set_page_height(200);
             pdf.open_import_file(a);
             pdf.place_template(pdf.import_page(1), 0, 0, 200, 200);
             pdf.open_import_file(b);
             pdf.place_template(pdf.import_page(1), 200, 0, 200, 200);
             pdf.end_page();
         },
         {{1, 50, 50}, {1, 250, 50}},
         {{1, 150, 150}, {1, 350, 150}}},
    };
    for (const layer_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / "out.pdf";
        {
            engine::pdf_engine pdf;
            ASSERT_TRUE(pdf.create_document(out));
            if (c.keep_pages)
                pdf.keep_input_pages();
            c.make(pdf, a, b);
            ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
            pdf.free_document();
        }
        const auto r = vexa_test::run_command({"qpdf", "--check", out.string()});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        for (const auto& [page, x, y] : c.hidden)
            EXPECT_EQ(colour_at(out, page, x, y), (std::array<int, 3>{255, 255, 255}))
                << "page " << page << " at " << x << "," << y << ": the hidden layer shows";
        for (const auto& [page, x, y] : c.shown)
            EXPECT_EQ(colour_at(out, page, x, y), (std::array<int, 3>{0, 255, 0}))
                << "page " << page << " at " << x << "," << y << ": the shown layer is not shown";
    }
}
