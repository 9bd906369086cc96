// The data check before a run, and measuring text with inline codes.
#include "variable_data/data_check.h"
#include "variable_data/eval_context.h"
#include "variable_data/text_measure.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

TEST(DataCheck, FindsReferencesToDataFields)
{
    vd::name_map konstant;
    konstant.insert("Price", "10");
    const std::pair<QStringList, bool> cases[] = {
        {{"[$page]", "[$counter+2] of [$number-1]", "[$number]"}, false},
        {{"[$PAGE] [$var1] [$restore] [$skip-] [$-1]"}, false},
        {{"[$PAGE] [$var1] [$restore] [$skip-] [$+1]"}, false},
        // Only the listed system variables are passed over: these count as references.
        {{"[$pagefb]"}, true},
        {{"[$save]"}, true},
        {{"[$all]"}, true},
        {{"[$all] [$reset]"}, true},
        {{"[$reset]"}, true},
        {{"[$prefix]"}, true},
        {{"[$suffix]"}, true},
        {{"Total [Price]"}, false},
        {{"plain", "[NAME]"}, true},
        {{"only ["}, false},
        {{"only ]"}, false},
        {{"]x["}, true}, // both markers present, in any order
        {{"[$number+3 with no end"}, true},
        {{}, false},
    };
    for (const auto& [texts, refers] : cases) {
        const auto r = vd::check_data(texts, "[", "]", konstant);
        EXPECT_EQ(r.refers_to_data, refers) << texts.join(" / ").toStdString();
    }
    const auto braces = vd::check_data({"{{$card}} {{Name}}"}, "{{", "}}", konstant);
    EXPECT_TRUE(braces.refers_to_data);
    // A numbering reference is cut through the first character of its end marker only.
    const std::tuple<QString, QString, QString, bool> marked[] = {
        {"{{$number}}", "{{", "}}", false},
        {"{{$counter+1}}{{", "{{", "}}", false},
        {"{{$number+1}}}{{", "{{", "}}", true},
        {"{{$number}}} {{", "{{", "}}", true}, // its last "}" stays and closes the "{{" after it
        {"|$number|", "|", "|", true},
        {"<$number>>", "<", ">>", false},
        {"<$number>>>x<", "<", ">>", true},
    };
    for (const auto& [text, start, end, refers] : marked)
        EXPECT_EQ(vd::check_data({text}, start, end, konstant).refers_to_data, refers) << text.toStdString();
    // With an empty marker no text can hold a reference.
    EXPECT_FALSE(vd::check_data({"[x]"}, "", "]", konstant).refers_to_data);
    EXPECT_FALSE(vd::check_data({"[x]"}, "[", "", konstant).refers_to_data);
}

TEST(TextMeasure, FontStyles)
{
    const std::pair<const char*, int64_t> cases[] = {
        {"Bold", 734003200},
        {"BoldItalic", 734003201},
        {"Normal", 1280},
        {"Regular", 419430400},
        {"", 0},
        {"None", 0},
        {"Italic", 1},
        {"UltraBlack", 1048576000},
        {"SemiExpanded", 1536},
        {"DbUnderline", 32},
        {"Heavy", 0},
        {"bold", 734003200},
        {"Bold Italic", 0}, // no style word of the table
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(vd::font_style(name), code) << name;
}

TEST(TextMeasure, InlineCodesChangeTheFontOfLaterPieces)
{
    // Each character is as wide as the size it is measured at.
    QStringList calls;
    const vd::text_width_fn width = [&](const vd::font_choice& f, const QString& piece) {
        calls << f.family + "/" + QString::number(f.style) + "/" + QString::number(f.size) + ":" + piece;
        return f.size * piece.size();
    };
    const vd::font_choice start{"Sans", 0, 10};
    const vd::font_choice defaults{"Serif", 1280, 8};
    double fscale = 1;

    auto r = vd::get_string_width(start, defaults, fscale, "A~$fs20~B", width);
    EXPECT_DOUBLE_EQ(r.width, 30);
    EXPECT_EQ(r.last_font.size, 20);
    EXPECT_EQ(r.str_len, 2);

    calls.clear();
    r = vd::get_string_width(start, defaults, fscale, "~$fnMono~$ftBold~$cc1 0 0 0~ab~~cd~$df~e~$ftOdd~f", width);
    EXPECT_EQ(calls, (QStringList{"Mono/734003200/10:ab", "Mono/734003200/10:cd", "Serif/1280/8:e", "Serif/1280/8:f"}));
    EXPECT_DOUBLE_EQ(r.width, 56);

    calls.clear();
    r = vd::get_string_width(start, defaults, fscale, "~$fs12~$dc~", width);
    EXPECT_DOUBLE_EQ(r.width, 0);
    EXPECT_FALSE(r.font_selected);
    EXPECT_TRUE(calls.isEmpty());

    fscale = 0;
    r = vd::get_string_width(start, defaults, fscale, "ab", width);
    EXPECT_DOUBLE_EQ(fscale, 1);
    EXPECT_DOUBLE_EQ(r.width, 20);
    fscale = 0.5;
    EXPECT_DOUBLE_EQ(vd::get_string_width(start, defaults, fscale, "ab", width).width, 10);
}

} // namespace
