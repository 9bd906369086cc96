// zlib streams: round trips, unknown output sizes, damaged and oversized data.
#include "engine/zlib_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace zc = engine::zlib_codec;

TEST(MediaZlib, RoundTripsAndIsAZlibStream)
{
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big += "q 1 0 0 1 " + std::to_string(i % 97) + " 0 cm /Fm0 Do Q\n";
    const std::string cases[] = {std::string(), "a", std::string("\0\x01\xff", 3), big};
    for (const auto& data : cases) {
        const auto packed = zc::compress(data);
        ASSERT_TRUE(packed.ok) << packed.error;
        ASSERT_GE(packed.data.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(packed.data[0]), 0x78); // RFC 1950 header
        EXPECT_EQ(static_cast<unsigned char>(packed.data[1]), 0xda); // level 9
        const auto unpacked = zc::decompress(packed.data);
        ASSERT_TRUE(unpacked.ok) << unpacked.error;
        EXPECT_EQ(unpacked.data, data);
    }
    EXPECT_LT(zc::compress(big).data.size(), big.size() / 10);
    EXPECT_EQ(zc::compress("abc", 1).data[1], '\x01');
    EXPECT_FALSE(zc::compress("abc", 12).ok);
}

TEST(MediaZlib, ADeflaterGivesWhatCompressGivesForEachStringAlsoOnesSeenBefore)
{
    // Pages of a run: the same short content again and again, two taking turns, one that
    // differs by a digit, more than the deflater remembers between two of the same, a long
    // one twice and the empty one.
    std::string long_one;
    for (int i = 0; i < 600; ++i)
        long_one += "q 1 0 0 1 " + std::to_string(i) + " 0 cm /X1 Do Q\n";
    const std::string a = "q 0.168 0 0 0.168 0 0 cm /X1 Do Q", b = "q 0 0 297.64 841.89 re W n /X1 Do Q";
    const std::string sequence[] = {a,        a,        a,   b,   a,   b,   "q 0.169 0 0 0.168 0 0 cm /X1 Do Q",
                                    "1",      "2",      "3", "4", "5", a,   long_one,
                                    long_one, a,        "",  "",  b,   b};
    zc::deflater deflater(6);
    for (const std::string& s : sequence) {
        const auto expected = zc::compress(s, 6);
        const auto got = deflater.compress(s, std::string(3, 'x'));
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.data, expected.data) << s.substr(0, 40);
    }
}

// A string given in pieces of any size compresses to the bytes compress() gives for it whole.
TEST(MediaZlib, APieceDeflaterGivesWhatCompressGivesForThePiecesJoined)
{
    std::string rows;
    for (int i = 0; i < 300000; ++i)
        rows += std::string("\x02\x00") + static_cast<char>(i % 7) + static_cast<char>(i % 251) + "\x00";
    const struct {
        const char* name;
        std::string data;
        std::size_t piece; // 0: one piece
    } cases[] = {
        {"empty", "", 0},
        {"short, one piece", "abc", 0},
        {"short, a byte at a time", "abcdefgh", 1},
        {"rows in blocks of 64 KiB", rows, 64 * 1024},
        {"rows in odd pieces", rows, 7919},
        {"rows in one piece", rows, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zc::piece_deflater packer(9);
        const std::size_t piece = c.piece == 0 ? std::max<std::size_t>(c.data.size(), 1) : c.piece;
        for (std::size_t at = 0; at < c.data.size(); at += piece)
            packer.add(std::string_view(c.data).substr(at, piece));
        const auto got = packer.finish();
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.data, zc::compress(c.data, 9).data);
    }
}

TEST(MediaZlib, DamagedDataKeepsWhatWasDecoded)
{
    const std::string text(100000, 'x');
    const auto packed = zc::compress(text + "tail").data;

    // Cut short (as when a stream's last byte is left off): an error, with the text so far.
    auto cut = zc::decompress(packed.substr(0, packed.size() - 1));
    EXPECT_FALSE(cut.ok);
    EXPECT_FALSE(cut.error.empty());
    EXPECT_GE(cut.data.size(), text.size());
    EXPECT_EQ(cut.data.substr(0, 10), "xxxxxxxxxx");

    std::string corrupt = packed;
    corrupt[packed.size() - 2] ^= 0x55; // the checksum
    EXPECT_FALSE(zc::decompress(corrupt).ok);

    EXPECT_FALSE(zc::decompress("not zlib").ok);
    EXPECT_FALSE(zc::decompress("").ok);

    // Data after the stream's end is ignored.
    const auto trailing = zc::decompress(packed + "\r\nendstream");
    EXPECT_TRUE(trailing.ok);
    EXPECT_EQ(trailing.data, text + "tail");
}

TEST(MediaZlib, OutputIsBounded)
{
    const auto bomb = zc::compress(std::string(5'000'000, '\0')).data; // a few KB
    const auto limited = zc::decompress(bomb, 1'000'000);
    EXPECT_FALSE(limited.ok);
    EXPECT_EQ(limited.data.size(), 1'000'000u);
    EXPECT_NE(limited.error.find("larger"), std::string::npos);
    EXPECT_TRUE(zc::decompress(bomb, 5'000'000).ok);
}
