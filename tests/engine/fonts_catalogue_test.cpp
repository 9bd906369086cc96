// The system font list, family resolution, the default-font rule, matching by style bits,
// and the FreeType face metrics used for measuring.
#include "engine/fonts.h"
#include "engine/fonts_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// Tests the font catalogue and font faces against the fonts installed on the machine, so DejaVu
// Sans and the Liberation families have to be present. Names go through installed_family or
// match_font, which turn a family and packed style bits into a font file, and font_face then reads
// metrics and glyphs from such a file. The style number holds the weight from bit 20 up, the width
// class from bit 8 and italic in bit 0. The last test covers the UTF-8 conversions, which need no
// font.
std::string lower(std::string s)
{
    // The unsigned char parameter keeps bytes above 127 from reaching std::tolower as negative
    // values, which is undefined behaviour.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// 700 shifted by 20 bits is 734003200, the number StyleBitsDecode uses; adding bit 0 for italic
// gives 734003201.
constexpr std::int64_t bold = 700LL << 20;

TEST(FontsCatalogue, FamilyListIsSortedUniqueAndHoldsTheInstalledFonts)
{
    const auto families = engine::system_font_family_names();
    ASSERT_FALSE(families.empty());
    // The strict comparison of lower-cased neighbours proves order and uniqueness together: two
    // names differing just in case would compare equal and fail.
    for (std::size_t i = 1; i < families.size(); ++i)
        EXPECT_LT(lower(families[i - 1]), lower(families[i])) << families[i];
    for (const auto& f : families)
        EXPECT_NE(f.front(), '.') << f;
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    EXPECT_NE(std::find(families.begin(), families.end(), "Liberation Sans"), families.end());

    const auto fonts = engine::system_fonts();
    auto liberation = std::find_if(fonts.begin(), fonts.end(),
                                   [](const auto& f) { return f.family == "Liberation Sans"; });
    ASSERT_NE(liberation, fonts.end());
    for (const char* style : {"Regular", "Bold", "Italic", "Bold Italic"})
        EXPECT_NE(std::find(liberation->styles.begin(), liberation->styles.end(), style), liberation->styles.end())
            << style;
}

TEST(FontsCatalogue, NamesResolveToInstalledFamiliesOrNothing)
{
    EXPECT_EQ(engine::installed_family("DejaVu Sans"), "DejaVu Sans");
    // The result is spelled as the font is installed, not as the caller typed it.
    EXPECT_EQ(engine::installed_family("dejavu sans"), "DejaVu Sans");
    // Metric-compatible substitutes and aliases count as present, under their own name.
    EXPECT_EQ(engine::installed_family("Arial"), "Liberation Sans");
    const auto helvetica = engine::installed_family("Helvetica");
    ASSERT_TRUE(helvetica.has_value());
    EXPECT_TRUE(*helvetica == "Nimbus Sans" || *helvetica == "Liberation Sans") << *helvetica;
    EXPECT_FALSE(engine::installed_family("No Such Font Family 7").has_value());
    EXPECT_FALSE(engine::installed_family("").has_value());
    // A generic name is not a family, so it gives nothing rather than whatever font would stand in
    // for it.
    EXPECT_FALSE(engine::installed_family("sans-serif").has_value());

    // The default is a family listed under the name itself, else the first family: no stand-in.
    const std::vector<std::string> listed = engine::system_font_family_names();
    ASSERT_FALSE(listed.empty());
    std::string expected = listed.front();
    // There is no break, so a later name wins: with Courier and Arial both listed the result is
    // Arial, and Helvetica beats both. Arial has to be listed itself; resolving to Liberation Sans
    // through installed_family does not count.
    for (const char* name : {"Courier", "Arial", "Helvetica"})
        if (std::find(listed.begin(), listed.end(), name) != listed.end())
            expected = name;
    EXPECT_EQ(engine::default_font_family(), expected);
}

TEST(FontsCatalogue, MatchingFollowsWeightSlantAndFallsBackByTheDefaultRule)
{
    struct row {
        const char* family;
        std::int64_t style;
        const char* want_family;
        int want_weight;
        bool want_italic;
    };
    // The rows keep fallback.c_str(), so this string must outlive them and stay unchanged.
    const std::string fallback = engine::default_font_family();
    // 1280 is 5 << 8, a width with no weight bits, and still yields 400, while 419430400 is 400 <<
    // 20 and states that weight outright. An unknown or empty family changes the family alone: the
    // requested bold is still honoured in the default one.
    const row rows[] = {
        {"Liberation Sans", 0, "Liberation Sans", 400, false},
        {"Liberation Sans", 1280, "Liberation Sans", 400, false},      // "Normal"
        {"Liberation Sans", 419430400, "Liberation Sans", 400, false}, // "Regular"
        {"Liberation Sans", bold, "Liberation Sans", 700, false},
        {"Liberation Sans", 1, "Liberation Sans", 400, true},
        {"Liberation Sans", bold | 1, "Liberation Sans", 700, true},
        {"Arial", bold, "Liberation Sans", 700, false},
        {"liberation serif", 1, "Liberation Serif", 400, true},
        {"No Such Font Family 7", 0, fallback.c_str(), 400, false},
        {"", bold, fallback.c_str(), 700, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.family) + " " + std::to_string(r.style));
        std::string error;
        const auto f = engine::match_font(r.family, r.style, &error);
        ASSERT_TRUE(f.has_value()) << error;
        EXPECT_EQ(f->family, r.want_family);
        EXPECT_EQ(f->weight, r.want_weight);
        EXPECT_EQ(f->italic, r.want_italic);
        EXPECT_TRUE(std::filesystem::exists(f->path));
        const auto ext = lower(f->path.extension().string());
        EXPECT_TRUE(ext == ".ttf" || ext == ".otf" || ext == ".ttc") << f->path;
    }
}

TEST(FontsCatalogue, WidthClassPicksTheCondensedFace)
{
    // 768 is 3 << 8 and 1280 is 5 << 8, so the two requests differ in width class alone.
    const auto condensed = engine::match_font("DejaVu Sans", 768); // "Condensed"
    const auto normal = engine::match_font("DejaVu Sans", 1280);
    ASSERT_TRUE(condensed && normal);
    // The same file for both widths means there was no narrower face to choose, which depends on
    // the machine and is no failure.
    if (condensed->path == normal->path)
        GTEST_SKIP() << "no condensed DejaVu Sans installed";
    EXPECT_NE(condensed->path.filename().string().find("Condensed"), std::string::npos);
}

TEST(FontsCatalogue, StyleBitsDecode)
{
    // Zero bits mean "not stated" and decode to the normal values, weight 400 and width class 5.
    EXPECT_EQ(engine::style_weight(0), 400);
    EXPECT_EQ(engine::style_weight(734003200), 700);
    EXPECT_EQ(engine::style_weight(943718400), 900);
    EXPECT_EQ(engine::style_width_class(1280), 5);
    EXPECT_EQ(engine::style_width_class(768), 3);
    EXPECT_EQ(engine::style_width_class(0), 5);
    EXPECT_TRUE(engine::style_italic(734003201));
    EXPECT_FALSE(engine::style_italic(734003200));
}

TEST(FontsFace, MetricsAndGlyphsComeFromTheFontFile)
{
    const auto file = engine::match_font("Liberation Sans", 0);
    ASSERT_TRUE(file);
    std::string error;
    auto face = engine::font_face::open(*file, &error);
    ASSERT_TRUE(face) << error;
    EXPECT_EQ(face->units_per_em(), 2048);
    EXPECT_FALSE(face->is_cff());
    // Liberation Sans is metric-compatible with Helvetica: "H" is 722/1000 em, space 278.
    EXPECT_NEAR(face->text_width(U"H", 1000), 722, 0.5);
    EXPECT_NEAR(face->text_width(U" ", 1000), 278, 0.5);
    // The third argument is spacing added after every character, the last included: two glyphs of
    // 7.22 at size 10 plus 2 * 1.5 make 17.44.
    EXPECT_NEAR(face->text_width(U"HH", 10, 1.5), 2 * 7.22 + 3, 0.01);
    // These metrics are fractions of the em with y pointing up, so positions below the baseline,
    // such as the descent and the underline, are negative.
    EXPECT_GT(face->ascent(), 0.8);
    EXPECT_LT(face->descent(), -0.1);
    EXPECT_LT(face->underline_position(), 0);
    EXPECT_GT(face->underline_thickness(), 0);
    EXPECT_GT(face->strikeout_position(), 0.2);
    EXPECT_TRUE(face->has_glyph(U'ş')); // Turkish
    EXPECT_TRUE(face->has_glyph(U'Ж'));
    EXPECT_TRUE(face->has_glyph(U'Ω'));
    EXPECT_FALSE(face->has_glyph(U'中'));
    EXPECT_EQ(face->postscript_name(), "LiberationSans");

    EXPECT_FALSE(engine::font_face::open("/nonexistent/font.ttf", 0, &error));
    EXPECT_FALSE(error.empty());
}

TEST(FontsFace, Utf8RoundTripsAndMalformedBytesBecomeReplacementCharacters)
{
    const std::string text = "Aé中𝄞";
    // The four characters take one, two, three and four bytes, so every UTF-8 length is decoded
    // and encoded once.
    EXPECT_EQ(engine::utf8_to_u32(text), U"Aé中𝄞");
    EXPECT_EQ(engine::u32_to_utf8(engine::utf8_to_u32(text)), text);
    // A lead byte cut off by the end of the text becomes one replacement character, and the text
    // before it is kept.
    EXPECT_EQ(engine::utf8_to_u32("a\xC3"), U"a\uFFFD");
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one of them.
    EXPECT_EQ(engine::utf8_to_u32("\xFF"
                                  "b"),
              U"\uFFFD"
              "b");
    // These bytes would decode to U+D800, which UTF-8 does not allow, so each of the three is
    // replaced separately.
    EXPECT_EQ(engine::utf8_to_u32("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD"); // a surrogate
}

} // namespace
