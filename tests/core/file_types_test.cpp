/*
 * Checks the table of file types and what is derived from it: name matching, Qt dialog filters,
 * desktop dialog entries and drop extensions. Callers pick types with a list of type names joined
 * by semicolons, and all_file_types is that list for the whole table. The order of the table is
 * part of what is checked.
 */
#include "core/file_types.h"

#include "ui/services.h"

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

TEST(file_types, the_seven_types_in_order)
{
    core::register_file_types();
    const auto& list = core::file_type_list();
    ASSERT_EQ(list.size(), 7);
    QStringList names;
    for (const core::file_type* t : list) {
        names << t->name;
        EXPECT_TRUE(t->mime_type.isEmpty());
        EXPECT_TRUE(t->imported);
        // Mac type codes are four characters long, so shorter ones are padded with spaces, as in
        // "PDF ".
        EXPECT_EQ(t->mac_type.size(), 4) << t->name.toStdString();
    }
    EXPECT_EQ(names.join(u';'), core::all_file_types());
    EXPECT_EQ(core::all_file_types(), "application/pdf;text/plain;template;script;image/jpeg;image/png;image/tiff");
    // Addresses are compared: the accessors must return the very objects in the list, not equal
    // copies.
    EXPECT_EQ(&core::pdf_file_type(), list[0]);
    EXPECT_EQ(&core::tiff_file_type(), list[6]);
    EXPECT_EQ(core::pdf_file_type().mac_type, "PDF ");
    EXPECT_EQ(core::pdf_file_type().uti, "com.adobe.pdf");
    EXPECT_EQ(core::text_file_type().extension_list().size(), 17);
    // Extensions keep their dot here, while the dialog and drop lists further down drop it.
    EXPECT_TRUE(core::text_file_type().extension_list().contains(".java"));
    EXPECT_EQ(core::template_file_type().extensions, ".stp");
    EXPECT_EQ(core::script_file_type().extensions, ".sts");
    EXPECT_EQ(core::jpeg_file_type().conforms_to, "public.image");
    EXPECT_EQ(core::png_file_type().mac_creator, "ogle");
}

TEST(file_types, filters_and_drops)
{
    // Letter case is ignored and only the last extension counts, so "a.pdf.txt" is no PDF; a name
    // without an extension matches none of the types.
    EXPECT_TRUE(core::file_matches_types("/x/a.PDF", "application/pdf"));
    EXPECT_FALSE(core::file_matches_types("/x/a.pdf.txt", "application/pdf"));
    EXPECT_TRUE(core::file_matches_types("b.tif", "image/jpeg;image/png;image/tiff"));
    EXPECT_FALSE(core::file_matches_types("b", "image/jpeg;image/png;image/tiff"));
    EXPECT_TRUE(core::file_matches_types("s.sts", core::all_file_types()));
    EXPECT_EQ(core::dialog_filter("application/pdf"), "application/pdf (*.pdf)");
    // More than one type puts a combined "All" entry first; a single type, as above, gets none.
    EXPECT_EQ(core::dialog_filter("image/png;image/tiff"),
              "All (*.png *.jfx *.tif *.tiff);;image/png (*.png);;image/tiff (*.jfx *.tif *.tiff)");
}

} // namespace

namespace {

TEST(file_types, desktop_dialog_types)
{
    const auto types = core::dialog_types("image/jpeg;image/png");
    // One entry per type, with no combined entry such as dialog_filter adds.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, "image/jpeg");
    EXPECT_EQ(types[0].extensions, (QStringList{"jfif", "jpe", "jpeg", "jpg"}));
    EXPECT_EQ(core::drop_extensions("application/pdf"), QStringList{"pdf"});
}

TEST(file_types, text_dialogs_offer_the_text_type_only)
{
    core::register_file_types();
    // The save dialog's list carries all 17 text extensions, as many as the type itself.
    const auto types = core::text_save_types();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].name, "text/plain");
    EXPECT_EQ(types[0].extensions.size(), 17);
    EXPECT_TRUE(types[0].extensions.contains("java"));
}

} // namespace
