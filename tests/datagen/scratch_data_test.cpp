/*
 * Runs scratch details through the reader and the writer, using real files in temporary folders.
 * The reader returns either the details or a message, so tests look at which alternative the
 * variant holds. The writer turns details into one card per line, set after set, with its order
 * drawn from a seeded random source.
 */
#include "datagen/scratch_data.h"
#include "datagen_test_util.h"

#include <gtest/gtest.h>

#include <map>

using namespace datagen;
using namespace datagen_test;

namespace {

// The folder is local to this call, so callers get only the returned value and cannot go back to
// the file.
std::variant<scratch_details, QString> details_of(const std::string& text)
{
    vexa_test::temp_dir dir;
    write_text(dir / "scratch.txt", text);
    return read_scratch_details(q(dir / "scratch.txt"));
}

} // namespace

TEST(scratch, refuses_details_without_sets)
{
    // A first line that is not recognised gives the general message. Once "Sets" is recognised, a
    // zero, non-numeric or absent count gives the set count message instead.
    const std::vector<std::pair<std::string, QString>> cases = {
        {"", "Invalid Scratch details."},
        {"Sets \t5\nONE\t10", "Invalid Scratch details."}, // the sample's blank does not match
        {"Cards\t5", "Invalid Scratch details."},
        {"Sets\t0\nA\t1", "Set count should be atleast 1"},
        {"Sets\tx", "Set count should be atleast 1"},
        {"Sets", "Set count should be atleast 1"},
        {"Sets\t1\nA\t20000000", "A set can hold at most 10000000 cards."},
    };
    for (const auto& [text, message] : cases) {
        const auto details = details_of(text);
        ASSERT_TRUE(std::holds_alternative<QString>(details)) << text;
        EXPECT_EQ(std::get<QString>(details), message) << text;
    }
}

TEST(scratch, reads_whole_cards_and_sets)
{
    // Fractions are cut, not rounded: 2.9 sets become 2, A 2.5 gives two cards and B 1.5 gives
    // one. The negative count and the line without a tab add nothing. The second A line appends
    // three more cards instead of merging with the first, hence A A B A A A.
    const auto details =
        std::get<scratch_details>(details_of("sets\t2.9\textra\nA\t2.5\nB\t1.5\tignored\nC\t-4\nno tab\nA\t3\n\n"));
    EXPECT_EQ(details.sets, 2);
    EXPECT_EQ(details.cards, (QByteArrayList{"A", "A", "B", "A", "A", "A"}));
    EXPECT_EQ(std::get<scratch_details>(details_of("Sets\t3")).cards.size(), 0);
}

TEST(scratch, shuffles_every_set_afresh_keeping_its_mix)
{
    vexa_test::temp_dir dir;
    write_text(dir / "scratch.txt", "Sets\t5\r\nONE\t10\r\nTWO\t20\r\nTHREE\t30\r\n");
    const auto details = std::get<scratch_details>(read_scratch_details(q(dir / "scratch.txt")));
    write_text(dir / "data.txt", "old content to replace");
    core::random_source source(21);
    const result r = write_scratch(details, q(dir / "data.txt"), source);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Data file data.txt created.");
    const std::string text = vexa_test::read_file(dir / "data.txt");
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n"); // the last line too
    auto lines = lines_of(dir / "data.txt");
    lines.pop_back();
    ASSERT_EQ(lines.size(), 300u);
    std::vector<std::vector<std::string>> sets;
    // One set is 10 + 20 + 30 = 60 cards, so five sets start at 0, 60, 120, 180 and 240.
    for (std::size_t start = 0; start < 300; start += 60) {
        std::map<std::string, int> mix;
        for (std::size_t i = start; i < start + 60; ++i)
            ++mix[lines[i]];
        EXPECT_EQ(mix, (std::map<std::string, int>{{"ONE", 10}, {"TWO", 20}, {"THREE", 30}}));
        sets.emplace_back(lines.begin() + start, lines.begin() + start + 60);
    }
    EXPECT_NE(sets[0], sets[1]); // shuffled afresh

    // The same seed gives the same file.
    core::random_source again(21);
    // This needs a new source, as the first one has already been drawn from.
    ASSERT_TRUE(write_scratch(details, q(dir / "again.txt"), again).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "again.txt"), text);
}

TEST(scratch, writes_an_empty_file_for_details_without_cards)
{
    vexa_test::temp_dir dir;
    core::random_source source(1);
    // With no cards the huge set count must cost nothing; a loop over every set would hardly end.
    ASSERT_TRUE(write_scratch(scratch_details{1000000000000LL, {}}, q(dir / "data.txt"), source).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), "");
}

TEST(scratch, sample_shows_the_details_layout)
{
    EXPECT_EQ(scratch_sample_text(), "Sample Scratch Data File\r\rSets \t5\rONE\t10\rTWO\t20\rTHREE\t30");
}
