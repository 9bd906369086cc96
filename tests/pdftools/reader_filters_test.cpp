// The structure reader's stream codecs.
#include <gtest/gtest.h>

#include "pdfreader/filters.h"
#include "pdfreader/zlib_inflate.h"

using namespace pdf_reader;

namespace {

// Packs codes of the given widths, most significant bit first.
std::string pack_codes(const std::vector<std::pair<int, int>>& codes)
{
    std::string out;
    int bits = 0;
    uint32_t acc = 0;
    for (auto [code, width] : codes) {
        acc = (acc << width) | static_cast<uint32_t>(code);
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<char>((acc >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    if (bits > 0)
        out.push_back(static_cast<char>((acc << (8 - bits)) & 0xFF));
    return out;
}

} // namespace

TEST(reader_filters, ascii85_forms)
{
    EXPECT_EQ(ascii85_encode_block(std::string(4, '\0')), "z");
    EXPECT_EQ(ascii85_encode(std::string(4, '\0')), "!!!!!");
    EXPECT_EQ(ascii85_encode_block(std::string(1, '\0')), "!!");
    EXPECT_EQ(ascii85_encode_block(std::string("ABCD\0", 5)), ascii85_encode_block("ABCD") + "!!");
    EXPECT_EQ(ascii85_encode(""), "");
    EXPECT_EQ(ascii85_decode(""), "");
    for (int length = 0; length < 10; ++length) {
        std::string bytes;
        for (int i = 0; i < length; ++i)
            bytes.push_back(static_cast<char>(i % 3 == 0 ? 0 : 200 + i));
        EXPECT_EQ(ascii85_decode_block(ascii85_encode_block(bytes)), bytes) << length;
        EXPECT_EQ(ascii85_decode(ascii85_encode(bytes)), bytes) << length;
        EXPECT_EQ(ascii85_decode(ascii85_encode_block(bytes)), bytes) << length; // "z" read by both
    }
    const std::string digits = ascii85_encode("Hello, world");
    EXPECT_EQ(ascii85_decode("<~" + digits + "~>"), ascii85_decode_block(digits));
    EXPECT_EQ(ascii85_decode(digits.substr(0, 3) + "\r\n" + digits.substr(3)), "Hello, world");
    // With a line break after it the end marker is not removed: "~>" is read as
    // digits.
    EXPECT_EQ(ascii85_decode("<~" + ascii85_encode("Hello") + "~>\n"), "Hello\x06\x91");
    EXPECT_EQ(ascii85_decode_block("z" + ascii85_encode("AB")), std::string(4, '\0') + "AB");
    EXPECT_EQ(ascii85_decode_block("!"), "");
    // Groups that do not fit in 32 bits end the decoding instead of overflowing.
    EXPECT_EQ(ascii85_decode_block(ascii85_encode("ABCD") + "uuuuu" + ascii85_encode("EFGH")), "ABCD");
}

TEST(reader_filters, hex_decoding)
{
    EXPECT_EQ(hex_decode("48 65\n6C6c6F>ignored"), "Hello");
    EXPECT_EQ(hex_decode("414"), "A@");
    EXPECT_EQ(hex_decode(""), "");
}

TEST(reader_filters, lzw_codes)
{
    EXPECT_EQ(lzw_decode(pack_codes({{256, 9}, {65, 9}, {66, 9}, {257, 9}})), "AB");
    EXPECT_EQ(lzw_decode(pack_codes({{256, 9}, {257, 9}})), "");
    EXPECT_EQ(lzw_decode(pack_codes({{256, 9}, {65, 9}, {258, 9}, {257, 9}})), "AAA");
    // A first code that names no byte ends it; a later code however far beyond the table
    // is read as the code being defined: the previous string and its first byte.
    EXPECT_EQ(lzw_decode(pack_codes({{256, 9}, {300, 9}, {65, 9}})), "");
    EXPECT_EQ(lzw_decode(pack_codes({{256, 9}, {65, 9}, {400, 9}, {257, 9}})), "AAA");
    EXPECT_EQ(lzw_decode(pack_codes({{256, 9}, {65, 9}, {400, 9}, {66, 9}, {259, 9}})), "AAABAAB");
    EXPECT_EQ(lzw_decode(""), "");

    // Width steps: after the code that makes 510 the last index, codes are 10 bits.
    std::vector<std::pair<int, int>> codes{{256, 9}, {65, 9}};
    for (int i = 0; i < 253; ++i)
        codes.push_back({66, 9}); // each code adds one entry: 258 .. 510
    codes.push_back({67, 10});
    codes.push_back({256, 10}); // a clear in the middle resets to 9 bits
    codes.push_back({68, 9});
    codes.push_back({257, 9});
    const std::string out = lzw_decode(pack_codes(codes));
    EXPECT_EQ(out, "A" + std::string(253, 'B') + "CD");

    // With the table full (4094 its last index, growth off) a code beyond it is still the
    // previous string and its first byte, and the codes after it read on.
    std::vector<std::pair<int, int>> full{{256, 9}, {65, 9}};
    int width = 9;
    for (int last = 258; last <= 4094; ++last) {
        full.push_back({66, width});
        width = last >= 2046 ? 12 : last >= 1022 ? 11 : last >= 510 ? 10 : 9;
    }
    full.push_back({4095, 12});
    full.push_back({67, 12});
    full.push_back({257, 12});
    EXPECT_EQ(lzw_decode(pack_codes(full)), "A" + std::string(4094 - 258 + 1, 'B') + "BB" + "C");
}

// Without early change (/EarlyChange 0) the codes grow a bit wider one code later: at the
// code that makes 511 the last index.
TEST(reader_filters, lzw_codes_without_early_change)
{
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "early change" : "no early change");
        std::vector<std::pair<int, int>> codes{{256, 9}, {65, 9}};
        for (int i = 0; i < 253; ++i)
            codes.push_back({66, 9}); // entries 258 .. 510
        codes.push_back({67, early ? 10 : 9}); // entry 511
        for (int i = 0; i < 1000; ++i)
            codes.push_back({68, i < (early ? 511 : 512) ? 10 : 11}); // entries 512 ..
        codes.push_back({257, 11});
        const std::string out = lzw_decode(pack_codes(codes), default_stream_limit, nullptr, early);
        EXPECT_EQ(out, "A" + std::string(253, 'B') + "C" + std::string(1000, 'D'));
        // Read with the other width steps, the codes after the first step name other bytes.
        EXPECT_NE(lzw_decode(pack_codes(codes), default_stream_limit, nullptr, !early), out);
    }
}

TEST(reader_filters, bombs_stop_at_the_limit)
{
    const std::string zeros(8 << 20, '\0');
    const std::string packed = deflate_stream(zeros);
    bool truncated = false;
    EXPECT_EQ(inflate_stream(packed, 1 << 20, &truncated).size(), 1u << 20);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(inflate_stream(packed, int64_t{16} << 20, &truncated), zeros);
    EXPECT_FALSE(truncated);

    // LZW doubling strings: each code names the previous one grown by one.
    std::vector<std::pair<int, int>> codes{{256, 9}, {65, 9}};
    int width = 9;
    for (int code = 258; code < 4000; ++code) {
        codes.push_back({code, width});
        const int last = code;
        width = last >= 2046 ? 12 : last >= 1022 ? 11 : last >= 510 ? 10 : 9;
    }
    EXPECT_EQ(lzw_decode(pack_codes(codes), 100000, &truncated).size(), 100000u);
    EXPECT_TRUE(truncated);
}

TEST(reader_filters, damaged_zlib_gives_what_came_before_the_damage)
{
    const std::string text(5000, 'x');
    std::string packed = deflate_stream(text);
    EXPECT_EQ(inflate_stream(packed), text);
    EXPECT_EQ(inflate_stream(packed.substr(0, packed.size() - 2)), text); // checksum cut
    EXPECT_EQ(inflate_stream("not zlib at all"), "");
    EXPECT_EQ(inflate_stream(""), "");
}

// A check reads zlib data to the end of their stream and keeps nothing: data that end early
// or are no zlib data are damaged, a wrong check value or bytes after the end are not.
TEST(reader_filters, a_check_reads_zlib_data_to_their_end)
{
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += std::to_string(i * 7919 % 100003) + " 0 m 1 1 l S\n"; // longer than the check's buffer
    const std::string packed = deflate_stream(text);
    std::string wrong_check = packed;
    wrong_check.back() = static_cast<char>(wrong_check.back() ^ 1);
    std::string flipped = packed;
    for (std::size_t k = 100; k < 110; ++k)
        flipped[k] = static_cast<char>(flipped[k] ^ 0x55);
    struct check_case {
        const char* name;
        std::string data;
        std::size_t limit;
        inflated::end how;
        std::size_t decoded; // 0: not compared
    };
    const check_case cases[] = {
        {"whole", packed, std::size_t{1} << 30, inflated::end::complete, text.size()},
        {"bytes after the end", packed + "\r\nendstream", std::size_t{1} << 30, inflated::end::complete, text.size()},
        {"a wrong check value", wrong_check, std::size_t{1} << 30, inflated::end::complete, text.size()},
        {"without the check value", packed.substr(0, packed.size() - 4), std::size_t{1} << 30,
         inflated::end::damaged, text.size()},
        {"cut in the middle", packed.substr(0, packed.size() / 2), std::size_t{1} << 30, inflated::end::damaged, 0},
        {"damaged inside", flipped, std::size_t{1} << 30, inflated::end::damaged, 0},
        {"not zlib data", "notflate!!", std::size_t{1} << 30, inflated::end::damaged, 0},
        {"nothing", "", std::size_t{1} << 30, inflated::end::damaged, 0},
        {"more than the limit", packed, 100000, inflated::end::over_limit, 0},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        const inflated out = inflate_check(c.data, c.limit);
        EXPECT_EQ(out.how, c.how);
        EXPECT_TRUE(out.data.empty());
        if (c.decoded > 0) {
            EXPECT_EQ(out.decoded, c.decoded);
        }
        // What keeping the data says of the same bytes, but for the check value.
        if (c.data != wrong_check) {
            const inflated kept = inflate_bounded(c.data, c.limit);
            EXPECT_EQ(kept.how, c.how);
            EXPECT_EQ(kept.decoded, kept.data.size());
        }
    }
    EXPECT_EQ(inflate_bounded(wrong_check, std::size_t{1} << 30).how, inflated::end::damaged)
        << "keeping the data, the check value is compared";
}

TEST(reader_filters, dispatch_by_name_with_one_lzw_warning)
{
    clear_filter_warned();
    std::vector<std::string> messages;
    EXPECT_EQ(decode_stream_filter(deflate_stream("abc"), "flatedecode", &messages), "abc");
    EXPECT_EQ(decode_stream_filter("616263>", "ASCIIHexDecode", &messages), "abc");
    EXPECT_EQ(decode_stream_filter(ascii85_encode("abc"), "ASCII85Decode", &messages), "abc");
    EXPECT_FALSE(decode_stream_filter("x", "DCTDecode", &messages).has_value());
    EXPECT_TRUE(messages.empty());
    const std::string lzw = pack_codes({{256, 9}, {65, 9}, {257, 9}});
    EXPECT_EQ(decode_stream_filter(lzw, "LZWDecode", &messages), "A");
    EXPECT_EQ(decode_stream_filter(lzw, "LZWDecode", &messages), "A");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "This PDF uses a filter that is supported but not fully tested.\rPlease check output.");
    clear_filter_warned();
    decode_stream_filter(lzw, "LZWDecode", &messages);
    EXPECT_EQ(messages.size(), 2u);
}

TEST(reader_filters, run_length_runs)
{
    struct run_case {
        const char* name;
        std::string data;
        std::string decoded;
        int64_t limit = default_stream_limit;
        bool truncated = false;
    };
    const std::vector<run_case> cases = {
        {"a literal run and a repeat", std::string("\x02" "abc" "\xfe" "z" "\x80", 7), "abczzz"},
        {"no end code", std::string("\x01" "ab" "\xff" "c", 5), "abcc"},
        {"bytes after the end code", std::string("\x00" "a" "\x80" "\x00" "b", 5), "a"},
        {"a literal run cut short", std::string("\x09" "abc", 4), "abc"},
        {"a repeat without its byte", std::string("\x00" "a" "\x81", 3), "a"},
        {"the longest repeat", std::string("\x81" "x", 2), std::string(128, 'x')},
        {"nothing", "", ""},
        {"past the limit", std::string("\x81" "x" "\x81" "y", 4), std::string(128, 'x'), 200, true},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.name);
        bool truncated = !c.truncated;
        EXPECT_EQ(run_length_decode(c.data, c.limit, &truncated), c.decoded);
        EXPECT_EQ(truncated, c.truncated);
    }
}

TEST(reader_filters, predictor_rows_undone)
{
    struct predictor_case {
        const char* name;
        predictor_rows rows;
        std::string data;
        std::string decoded;
    };
    const auto bytes = [](std::initializer_list<int> values) {
        std::string out;
        for (const int v : values)
            out += static_cast<char>(v);
        return out;
    };
    const std::vector<predictor_case> cases = {
        {"PNG none and sub", {12, 1, 8, 3}, bytes({0, 1, 2, 3, 1, 1, 1, 1}), bytes({1, 2, 3, 1, 2, 3})},
        {"PNG up", {12, 1, 8, 2}, bytes({0, 5, 6, 2, 1, 255}), bytes({5, 6, 6, 5})},
        {"PNG average", {13, 1, 8, 2}, bytes({0, 4, 8, 3, 1, 1}), bytes({4, 8, 3, 6})},
        {"PNG paeth", {14, 1, 8, 2}, bytes({0, 10, 20, 4, 1, 1}), bytes({10, 20, 11, 21})},
        {"PNG sub over samples of two bytes", {15, 1, 16, 2}, bytes({1, 1, 2, 1, 1}), bytes({1, 2, 2, 3})},
        {"PNG rows of a type there is not", {12, 1, 8, 2}, bytes({7, 1, 2, 9, 3, 4}), bytes({1, 2, 3, 4})},
        {"PNG, the last row cut short", {12, 1, 8, 3}, bytes({0, 1, 2, 3, 2, 1}), bytes({1, 2, 3, 2})},
        {"TIFF, one colour", {2, 1, 8, 3}, bytes({5, 1, 1, 7, 255, 2}), bytes({5, 6, 7, 7, 6, 8})},
        {"TIFF, two colours", {2, 2, 8, 2}, bytes({1, 2, 1, 1}), bytes({1, 2, 2, 3})},
        {"TIFF, 16 bits", {2, 1, 16, 2}, bytes({1, 0, 0, 255}), bytes({1, 0, 1, 255})},
        {"TIFF, 4 bits, the row's last bits left", {2, 1, 4, 3}, bytes({0x11, 0x1F}), bytes({0x12, 0x3F})},
        {"TIFF, 1 bit", {2, 1, 1, 8}, bytes({0x80}), bytes({0xFF})},
        {"no predictor there is", {3, 1, 8, 2}, bytes({1, 2}), bytes({1, 2})},
        {"nothing", {12, 1, 8, 4}, "", ""},
    };
    for (const predictor_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(undo_predictor(c.data, c.rows), c.decoded);
    }
}
