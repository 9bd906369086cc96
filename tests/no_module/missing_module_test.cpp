// Without its picture module the program still runs: every path that needs a picture
// says that the picture library cannot be loaded, instead of blaming the image.
#include "album_window/album_window.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "engine/picture.h"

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
