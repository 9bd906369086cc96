// Without its picture module the program still runs: every path that needs a picture
// says that the picture library cannot be loaded, instead of blaming the image. Without
// the renderer's module, every render says that the renderer cannot be loaded.
#include "album_window/album_window.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "engine/picture.h"
#include "engine/render.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class missing_module_test : public window_test {};

} // namespace

TEST(MissingModule, ThePictureLibrarySaysWhyItCannotBeLoaded)
{
    const std::string why = engine::picture_library_error();
    EXPECT_NE(why.find("the picture library cannot be loaded"), std::string::npos) << why;
    EXPECT_NE(why.find("vexapdfpro-magick.so"), std::string::npos) << why;
}

TEST_F(missing_module_test, AnAlbumSaysThePictureLibraryIsMissingNotThatTheImageIsBad)
{
    vexa_test::temp_dir dir;
    // The first bytes of a JPEG: the file is taken as a picture and handed to the library.
    const fs::path photo = dir / "photo.jpg";
    std::ofstream(photo, std::ios::binary) << std::string("\xFF\xD8\xFF\xE0", 4) << std::string(64, '\0');
    core::pref_unit = "mm";
    auto* w = open<album_ui::jpeg_pdf>();
    w->take_images({QString::fromStdString(photo.string())});
    const QStringList told = answers.messages();
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith("Unable to read the image photo.jpg. It is left out.\r")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("the picture library cannot be loaded")) << told[0].toStdString();
}

TEST(MissingModule, EveryRenderSaysTheRendererCannotBeLoaded)
{
    vexa_test::temp_dir dir;
    const fs::path pdf = fs::path(VEXA_TEST_DATA) / "fidelity" / "uniform5.pdf";
    ASSERT_TRUE(fs::is_regular_file(pdf));
    const auto says_why = [](const std::string& why) {
        return why.find("the renderer cannot be loaded") != std::string::npos &&
               why.find("vexapdfpro-renderer.so") != std::string::npos;
    };

    engine::page_renderer renderer;
    EXPECT_FALSE(renderer.open(pdf));
    EXPECT_FALSE(renderer.is_open());
    EXPECT_EQ(renderer.page_count(), 0);
    EXPECT_TRUE(says_why(renderer.last_error())) << renderer.last_error();
    EXPECT_FALSE(renderer.open_memory("%PDF-1.4"));
    EXPECT_TRUE(says_why(renderer.last_error())) << renderer.last_error();
    EXPECT_FALSE(renderer.render(1, 72));

    const auto jpegs = engine::render_pages_to_jpeg(pdf, {{1, dir / "1.jpg"}, {2, dir / "2.jpg"}}, 72,
                                                    engine::pixel_format::rgb, 80, 2);
    ASSERT_EQ(jpegs.size(), 2u);
    for (const auto& page : jpegs) {
        EXPECT_FALSE(page.ok);
        EXPECT_TRUE(says_why(page.error)) << page.error;
    }
    EXPECT_FALSE(fs::exists(dir / "1.jpg"));

    std::string error;
    const auto black = engine::black_pages(pdf, {1, 2}, 36, 0, error, 1);
    ASSERT_EQ(black.size(), 2u);
    EXPECT_FALSE(black[0].has_value());
    EXPECT_TRUE(says_why(error)) << error;
}
