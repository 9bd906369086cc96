#include "core/text_helpers.h"
#include "datagen/data_file.h"
#include "datagen_test_util.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace datagen;
using namespace datagen_test;

namespace {

std::vector<std::string> read_lines(const std::filesystem::path& path)
{
    line_reader reader(q(path));
    std::vector<std::string> lines;
    while (!reader.at_end())
        lines.push_back(reader.read_line().toStdString());
    return lines;
}

struct line_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

} // namespace

TEST(line_reader, splits_at_every_kind_of_line_end)
{
    const std::vector<line_case> cases = {
        {"empty file", "", {}},
        {"no line end", "a", {"a"}},
        {"final line end starts no line", "a\r\n", {"a"}},
        {"crlf, lf and lone cr", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"cr cr lf is two line ends", "a\r\r\nb", {"a", "", "b"}},
        {"blank lines kept", "\n\na\n\n", {"", "", "a", ""}},
        {"bytes kept as read", "caf\xc3\xa9\t\xe9", {"caf\xc3\xa9\t\xe9"}},
    };
    vexa_test::temp_dir dir;
    for (const auto& c : cases) {
        write_text(dir / "in.txt", c.bytes);
        EXPECT_EQ(read_lines(dir / "in.txt"), c.lines) << c.name;
    }
}

TEST(line_reader, keeps_a_crlf_pair_that_straddles_two_reads)
{
    vexa_test::temp_dir dir;
    const std::string first((1 << 16) - 1, 'x'); // the CR is the last byte of the first read
    write_text(dir / "in.txt", first + "\r\nb");
    EXPECT_EQ(read_lines(dir / "in.txt"), (std::vector<std::string>{first, "b"}));
}

TEST(line_reader, rewinds_to_the_first_line)
{
    vexa_test::temp_dir dir;
    write_text(dir / "in.txt", "a\r\nb\nc");
    line_reader reader(q(dir / "in.txt"));
    EXPECT_EQ(reader.read_line(), "a");
    EXPECT_EQ(reader.read_line(), "b");
    reader.rewind();
    EXPECT_EQ(reader.read_line(), "a");
}

TEST(line_reader, follows_a_unicode_byte_order_mark_and_gives_utf8_lines)
{
    // A spreadsheet's "Unicode text" export: UTF-16 with its mark. Its lines are read as
    // the text they hold, in UTF-8 like every text the generator writes; a line long
    // enough to cross reads has a character of two UTF-16 units on a read's end.
    const QString long_line = QString(32767, u'x') + QStringLiteral("\U0001F600") + QStringLiteral("日本");
    const QString text = QStringLiteral("Name\tCity\r\nÅsa\tOslo\n") + long_line + QStringLiteral("\rZoë");
    const std::vector<std::string> expected{"Name\tCity", "Åsa\tOslo", long_line.toStdString(), "Zoë"};
    for (const char* codec : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"}) {
        SCOPED_TRACE(codec);
        auto encoder = QStringEncoder(codec, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(text);
        vexa_test::temp_dir dir;
        write_text(dir / "in.txt", bytes.toStdString());
        EXPECT_EQ(read_lines(dir / "in.txt"), expected);
        line_reader reader(q(dir / "in.txt"));
        EXPECT_EQ(reader.read_line(), "Name\tCity");
        reader.rewind();
        EXPECT_EQ(reader.read_line(), "Name\tCity");
    }
}

TEST(data_writer, leaves_the_old_file_untouched_until_committed)
{
    vexa_test::temp_dir dir;
    write_text(dir / "out.txt", "old");
    {
        data_writer out(q(dir / "out.txt"));
        ASSERT_TRUE(out.open());
        out.write(QStringLiteral("new"));
        EXPECT_EQ(vexa_test::read_file(dir / "out.txt"), "old");
        // Dropped without commit: the run failed.
    }
    EXPECT_EQ(vexa_test::read_file(dir / "out.txt"), "old");
    data_writer out(q(dir / "out.txt"));
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.copy_from(q(dir / "out.txt")));
    out.line_end();
    out.write(QStringLiteral("n\u00e9w"));
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(vexa_test::read_file(dir / "out.txt"), "old\r\nn\xc3\xa9w");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
}

TEST(data_writer, a_file_cut_short_by_a_full_disk_leaves_the_old_one_and_is_told)
{
    vexa_test::temp_dir dir;
    write_text(dir / "out.txt", "old");
    data_writer out(q(dir / "out.txt"));
    ASSERT_TRUE(out.open());
    out.write(QString(200, u'x'));
    bool committed = true;
    vexa_test::with_file_size_limit(64, [&] { committed = out.commit(); });
    EXPECT_FALSE(committed);
    EXPECT_TRUE(out.error().startsWith(QStringLiteral("Unable to write out.txt"))) << out.error().toStdString();
    EXPECT_EQ(vexa_test::read_file(dir / "out.txt"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
}

TEST(data_writer, reports_a_folder_it_cannot_write_into)
{
    vexa_test::temp_dir dir;
    data_writer out(q(dir / "missing" / "out.txt"));
    EXPECT_FALSE(out.open() && out.commit());
    EXPECT_TRUE(out.error().startsWith(QStringLiteral("Unable to write out.txt")));
}

TEST(data_file, reads_and_writes_numbers_as_the_fields_hold_them)
{
    EXPECT_EQ(core::number_value(QStringLiteral(" 12x")), 12);
    EXPECT_EQ(core::number_value(QStringLiteral("-3.5")), -3.5);
    EXPECT_EQ(core::number_value(QStringLiteral("1,234")), 1);
    EXPECT_EQ(core::number_value(QStringLiteral("x1")), 0);
    EXPECT_EQ(core::number_value(QStringLiteral("")), 0);
    EXPECT_EQ(whole_number(QStringLiteral("2.9")), 2);
    EXPECT_EQ(whole_number(QStringLiteral("-2.9")), -2);
    EXPECT_EQ(format_with_zeros(42, 4), "0042");
    EXPECT_EQ(format_with_zeros(1234, 3), "1234");
    EXPECT_EQ(format_with_zeros(-5, 3), "-005");
    EXPECT_EQ(format_with_zeros(2.5, 0), "3");
    EXPECT_EQ(pad_with_zeros(7, 3), "007");
    EXPECT_EQ(base_name(QStringLiteral("/x/cards.2024.txt")), "cards");
    EXPECT_EQ(base_name(QStringLiteral("/x/cards")), "cards");
}
