// Byte-level helpers and content builders of the structure reader.
#include <gtest/gtest.h>

#include "pdfreader/content_ops.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/text_helpers.h"

#include "common/test_support.h"

using namespace pdf_reader;


// Pins down, in small literal inputs, how the reader's helpers treat raw object text: where a
// token matches, where a dictionary value ends, which bytes an edit touches, how a stream is cut
// from its object, and how numbers, operators and boxes turn into text. The helpers work on plain
// strings rather than a parsed tree, so results depend on byte order, blanks and line ends, and
// several expectations fix such details exactly. Each test stands alone and shares no state with
// the others. A changed expectation here means changed behaviour for callers that slice objects by
// these offsets and strings.
TEST(reader_helpers, token_searches_follow_the_delimiter_rules)
{
    struct search_case {
        std::string data, pattern;
        int64_t start;
        // Offset of the match counted from the start of the data, or -1 when there is none.
        int64_t forward;
    };
    // A pattern starting with a letter needs a delimiter on both sides: "Page" is rejected in
    // "/Pages" because an "s" follows, yet found at offset 7 in "/Type /Page>>".
    const search_case cases[] = {
        {"/Type /Pages /Count 2", "Page", 0, -1},
        {"/Type /Page>>", "Page", 0, 7},
        {"stream\nabc\nendstream", "stream", 1, -1}, // never the one inside "endstream"
        {"<< /A 1 >>>> x", ">>", 0, 8},
        {"/Length1 2 /Length 3", "/Length", 0, 0}, // a delimiter first: every occurrence hits
        {"abc", "abc", 0, -1},                     // a pass never starts on the last offset
        {"x abc", "abc", 0, 2},                    // ... but moving onto it is examined
        {"x abc", "abc", 2, -1},
        {"obj", "obj", -50, -1},     // a negative start counts as 0
        {"1 0 obj", "obj", 999, -1}, // a start past the end finds nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_token(c.data, c.pattern, c.start), c.forward) << c.data << " / " << c.pattern;

    // This search ignores the delimiter rules: "endstream" is found at 8 although a digit stands
    // directly before it, as happens when stream data end without a line break.
    EXPECT_EQ(find_bytes_from("data1234endstream", "endstream", 0), 8);
    const std::string file = "startxref\n1\n%%EOF\nstartxref\n2\n%%EOF";
    // A start of 0 means the end of the data for the backward search, so the last startxref, at
    // 18, wins over the one at 0.
    EXPECT_EQ(find_token_back(file, "startxref", 0), 18);
    EXPECT_EQ(find_token_back("1 0 obj 5 endobj", "endobj", 0), 10);
    EXPECT_EQ(find_token_back("xendobj", "endobj", 0), -1);
    EXPECT_EQ(find_token_back(" ab ", "ab", 0), -1); // reaching offset n ends the scan: offset 1 is missed
    EXPECT_EQ(find_token_back("  ab", "ab", 0), 2);
    EXPECT_EQ(find_token_back("ab", "abc", 1), -1); // no room for the pattern
    EXPECT_EQ(find_token_back("abc", "bc", -7), -1);
    EXPECT_EQ(find_token_back("  ab  ", "ab", 1000), 2); // a start past the end is the last byte
}

TEST(reader_helpers, dictionary_values_read_by_plain_search)
{
    const std::string page = "12 0 obj\n<< /Type /Page /MediaBox [0 0 612 792] /Contents 5 0 R >>\nendobj";
    EXPECT_EQ(get_dict_value(page, "MediaBox"), "[0 0 612 792]");
    // An unbracketed value runs to the next name or closing bracket, and the blank before ">>" is
    // trimmed off.
    EXPECT_EQ(get_dict_value(page, "Contents"), "5 0 R");
    EXPECT_EQ(get_dict_value(page, "Type"), "/Page");
    // A missing key gives an empty string, the same answer as a key followed by nothing but
    // blanks, so callers cannot tell the two apart.
    EXPECT_EQ(get_dict_value(page, "Rotate"), "");
    // "obj" acts as a key without a slash: its value is what follows the object header, here the
    // whole dictionary up to its matching ">>".
    EXPECT_EQ(get_dict_value(page, "obj"), "<< /Type /Page /MediaBox [0 0 612 792] /Contents 5 0 R >>");
    // The key is matched as a prefix, so /Length1 answers first and its leftover "1" stays in
    // front of the value.
    EXPECT_EQ(get_dict_value("<< /Length1 2048 /Length 900 >>", "Length"), "1 2048");
    // Nesting depth is not considered: the first /Type in byte order wins, even inside the font
    // dictionary.
    EXPECT_EQ(get_dict_value("<< /Resources << /Font << /Type /Font >> >> /Type /Page >>", "Type"), "/Font");
    EXPECT_EQ(get_dict_value("5 0 obj 1234 endobj", "obj"), "1234 endobj");
    EXPECT_EQ(get_dict_value("<< /A << /B 1 >> >>", "A"), "<< /B 1 >>");
    // Brackets are counted, so the inner "]" does not end the value, and the line break between
    // the rows comes back as one blank.
    EXPECT_EQ(get_dict_value("<< /K [[1 2]\r\n[3 4]] >>", "K"), "[[1 2] [3 4]]");
    EXPECT_EQ(get_dict_value("<< /Title (a/b) >>", "Title"), "(a/b)"); // a string ends at its own parenthesis
    EXPECT_EQ(get_dict_value("<< /K [1 2 3", "K"), "[1 2 3"); // unbalanced: to the end
    EXPECT_EQ(get_dict_value("<< /K    ", "K"), "");
    // The search ends at the stream keyword, so bytes of stream data are not taken for keys.
    EXPECT_EQ(get_dict_value("<< /L 1 >>\nstream\n/Hidden 5", "Hidden"), "");
}

// What PDF skips, the search skips: nothing in a comment or a literal string is
// a key, a bracket or the end of a value, and values come back without comments.
TEST(reader_helpers, dictionary_values_skip_comments_and_strings)
{
    struct value_case {
        const char* object;
        const char* key;
        const char* value;
    };
    // Edge cases among these: a lone carriage return ends a comment, an escaped parenthesis does
    // not close a string while balanced inner ones nest, and the word "stream" inside a string
    // does not end the dictionary.
    const value_case cases[] = {
        {"<< /Kids [3 0 R % 9 0 R ]\n 4 0 R] >>", "Kids", "[3 0 R 4 0 R]"},
        {"<< /Kids [3 0 R]% /Kids [9 0 R]\n>>", "Kids", "[3 0 R]"},
        {"<< /A 1 % /B 2\r /B 3 >>", "B", "3"},
        {"<< /Font % >> /Font\n << /F1 5 0 R >> >>", "Font", "<< /F1 5 0 R >>"},
        {"<< /Contents % 4 0 R\n 7 0 R >>", "Contents", "7 0 R"},
        {"<< /T (a >> /Kids [1 0 R]) /Kids [2 0 R] >>", "Kids", "[2 0 R]"},
        {"<< /T (50% \\) (/B 9)) /B 4 >>", "B", "4"},
        {"<< /T (50% off) >>", "T", "(50% off)"},
        {"<< /Title (stream) /B 4 >>", "B", "4"},
        {"<< /ID [<2541> <3e3e>] /B 5 >>", "ID", "[<2541> <3e3e>]"},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(get_dict_value(c.object, c.key), c.value);
    }
    // The old value is replaced together with the blank after it, which is why ">>" follows "R"
    // directly.
    EXPECT_EQ(set_dict_value("<< /T (/Pages 9 0 R) /Pages 2 0 R >>", "Pages", " 7 0 R"),
              "<< /T (/Pages 9 0 R) /Pages 7 0 R>>");
    EXPECT_EQ(remove_dict_key("<< % /Outlines 9 0 R\n/Outlines 3 0 R /Pages 2 0 R >>", "Outlines"),
              "<< % /Outlines 9 0 R\n/Pages 2 0 R >>");
}

TEST(reader_helpers, dictionary_edits_keep_every_other_byte)
{
    EXPECT_EQ(set_dict_value("<< /Pages 2 0 R>>", "Pages", " 7 0 R"), "<< /Pages 7 0 R>>");
    // A bracketed value ends at its own "]", so the blank before /Rotate survives, unlike the
    // blank after a plain value.
    EXPECT_EQ(set_dict_value("/MediaBox [0 0 612 792] /Rotate 0", "MediaBox", "[0 0 100 200]"),
              "/MediaBox[0 0 100 200] /Rotate 0");
    // The new value goes directly behind the key name; a caller that needs a separator passes it
    // as the value's first character.
    EXPECT_EQ(set_dict_value("<< /Count 3 >>", "Count", "6"), "<< /Count6>>");
    EXPECT_EQ(set_dict_value("<< /A 1 >>", "obj", "x"), "<< /A 1 >>");
    EXPECT_EQ(set_dict_value("<< /A 1 >>stream\n/B 2", "B", " 3"), "<< /A 1 >>stream\n/B 2"); // add finds it later
    EXPECT_EQ(remove_dict_key("/Type /Catalog /Outlines 3 0 R /Pages 2 0 R", "Outlines"),
              "/Type /Catalog /Pages 2 0 R");
    EXPECT_EQ(remove_dict_key("<< /A 1 >>", "Z"), "<< /A 1 >>");
    // The entry goes right after the first "<<" with a blank after its name; the value's own
    // leading blank makes two.
    EXPECT_EQ(add_dict_key("<</Type /Catalog>>", "Pages", " 7 0 R"), "<</Pages  7 0 R/Type /Catalog>>");
    EXPECT_EQ(add_dict_key("no dictionary", "Pages", " 7 0 R"), "no dictionary");
    // "OBJ" is refused as a key to add; an ordinary key would have been inserted after "<<".
    EXPECT_EQ(add_dict_key("<< /A 1 >>", "OBJ", "x"), "<< /A 1 >>");
}

TEST(reader_helpers, stream_objects_split_into_three_parts)
{
    const std::string direct = "4 0 obj\n<< /Length 11 >>stream\r\nhello world\r\nendstream\nendobj";
    auto parts = split_pdf_object(direct);
    ASSERT_TRUE(parts.found);
    // With a direct length the data are exactly 11 bytes, and the line end before endstream
    // belongs to the suffix, so the three parts leave out just the stream keyword and its line
    // end.
    EXPECT_EQ(parts.prefix, "4 0 obj\n<< /Length 11 >>");
    EXPECT_EQ(parts.stream, "hello world");
    EXPECT_EQ(parts.suffix, "\r\nendstream\nendobj");

    const std::string indirect = "4 0 obj\n<< /Length 9 0 R >>stream\r\nhello world\r\nendstream\nendobj";
    // An indirect length is not resolved here: the data run up to endstream less one line-end
    // byte, so the carriage return of "\r\n" stays in.
    EXPECT_EQ(split_pdf_object(indirect).stream, "hello world\r");
    EXPECT_FALSE(split_pdf_object("4 0 obj 5 endobj").found);
    // Data that begins with a byte below 14 loses it to the line end.
    EXPECT_EQ(split_pdf_object(std::string("<< /Length 2 >>stream\n\x05"
                                           "AB"))
                  .stream,
              "AB");

    // Damaged lengths never reach past the object.
    EXPECT_EQ(split_pdf_object("<< /Length 999999999999 >>stream\nabc").stream, "abc");
    EXPECT_EQ(split_pdf_object("<< /Length -5 >>stream\nabc").stream, "");
    EXPECT_EQ(split_pdf_object("<< /Length 3 0 R >>stream\nabc").stream, "abc");
    EXPECT_EQ(split_pdf_object("<< /Length 3 0 R >> stream").stream, "");
    // A length without digits counts as 0 and yields no data, as a negative one does.
    EXPECT_EQ(split_pdf_object("<< /Length x >>stream\nabc").stream, "");
}

TEST(reader_helpers, object_body_trims_header_and_end)
{
    EXPECT_EQ(object_body("7 0 obj\n  [1 2 3]\n endobj"), "[1 2 3]");
    EXPECT_EQ(object_body("<< /Nums [0 1] >>"), "<< /Nums [0 1] >>");
    EXPECT_EQ(object_body("7 0 obj [1 2"), "[1 2");
    EXPECT_EQ(object_body(""), "");
    EXPECT_EQ(object_body("7 0 obj endobj"), "");
}

TEST(reader_helpers, numbers_are_read_by_leading_digits_and_saturate)
{
    EXPECT_EQ(leading_int("12 0 R"), 12);
    EXPECT_EQ(leading_int("abc"), 0);
    EXPECT_EQ(leading_int("  -7x"), -7);
    EXPECT_EQ(leading_int(std::string(40, '9')), INT64_MAX);
    EXPECT_DOUBLE_EQ(leading_double("595.276 841"), 595.276);
    EXPECT_DOUBLE_EQ(leading_double(".5"), 0.5);
    // PDF numbers have no exponent form, so reading stops at the "e".
    EXPECT_DOUBLE_EQ(leading_double("1e999"), 1);
    EXPECT_EQ(squeeze_spaces("  a\t\tb\r\n c  "), "a b c");
    // Fields are counted from 1, and a number past the last one gives an empty string.
    EXPECT_EQ(field("a b c", 2), "b");
    EXPECT_EQ(field("a b c", 4), "");
}

TEST(reader_content, operator_texts)
{
    // The trailing blank lets operators be joined without a separator.
    EXPECT_EQ(translate_op(12, -3.5), "1 0 0 1 12.000 -3.500 cm ");
    EXPECT_EQ(translate_op(0, 0), "1 0 0 1 0.000 0.000 cm ");
    // Negative zero would otherwise print as "-0.000".
    EXPECT_EQ(translate_op(-0.0, -0.0), "1 0 0 1 0.000 0.000 cm ");
    EXPECT_EQ(fixed(-0.0, 2), "0.00");
    EXPECT_EQ(line_op(1, 2.5, 3, 4), "1 2.5 m 3 4 l s ");
    // The third argument is the diameter. The origin moves by the radius, 10, so the path in the 0
    // to 20 square is centred on the point. Four Bézier arcs use the usual factor 0.5523: 10 +
    // 5.523 = 15.523 and 10 - 5.523 = 4.477.
    EXPECT_EQ(circle_path(0, 0, 20), "1 0 0 1 -10.000 -10.000 cm\r0 10.000 m\r0 15.523 4.477 20.000 10.000 20.000 c\r"
                                     "15.523 20.000 20.000 15.523 20.000 10.000 c\r20.000 4.477 15.523 0 10.000 0 c\r"
                                     "4.477 0 0 4.477 0 10.000 c ");
    EXPECT_EQ(circle_path(0, 0, -20), circle_path(0, 0, 20));
}

TEST(reader_content, operator_texts_write_a_point_under_any_locale)
{
    std::string translation, circle, number;
    if (!vexa_test::with_comma_numbers([&] {
            translation = translate_op(12, -3.5);
            circle = circle_path(0, 0, 20).substr(0, 40);
            number = fixed(2.5, 2);
        }))
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    EXPECT_EQ(translation, "1 0 0 1 12.000 -3.500 cm ");
    // The first 40 bytes end just after the start of the first curve, enough to cover both the
    // translation and a path coordinate.
    EXPECT_EQ(circle, "1 0 0 1 -10.000 -10.000 cm\r0 10.000 m\r0 ");
    EXPECT_EQ(number, "2.50");
}

TEST(reader_content, box_intersections)
{
    struct box_case {
        std::string a, b, c, expected;
    };
    // The result takes the larger lower-left and the smaller upper-right numbers: 612 by 792 with
    // 595 by 842 gives 595 by 792. Numbers keep their source text, and on a tie the earlier box's
    // spelling stays, hence "0.0".
    const box_case cases[] = {
        {"", "", "", "[0 0 9999999999 9999999999]"},
        {"[0 0 612 792]", "", "[0 0 595 842]", "[0 0 595 792]"},
        {"[36 36 576 756]", "[100 100 500 700]", "", "[100 100 500 700]"},
        {"[0.0 0 612 792]", "[0 0 612 792]", "", "[0.0 0 612 792]"},
        {"[ 10  10\n585 832 ]", "", "[0 0 595 842]", "[10 10 585 832]"},
        {"[1 2]", "", "[0 0 100 100]", "[0 0 100 100]"}, // too few numbers: absent
    };
    for (const auto& c : cases)
        EXPECT_EQ(intersect_box_text(c.a, c.b, c.c), c.expected) << c.a << "|" << c.b << "|" << c.c;
}
