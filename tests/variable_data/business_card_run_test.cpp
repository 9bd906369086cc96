// The business-card walk-through: card.pdf and people.txt in, 2 x 2 cards on an A4
// landscape sheet out, checked by what the PDF holds.
#include "run_fixtures.h"

#include "variable_data/settings_file.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vd_test;

namespace {

class BusinessCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both folders have to exist before the card and the people file are placed in them.
        std::filesystem::create_directories(dir / "jobs");
        std::filesystem::create_directories(dir / "data");
        card = make_card_pdf(dir / "jobs" / "card.pdf");
        data = QString::fromStdString((dir / "data" / "people.txt").string());
        job = acceptance_job(card, data, people_records(dir / "data" / "people.txt"));
    }
    QString path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }

    vexa_test::temp_dir dir;
    QString card, data;
    vd::run_job job;
};

// Is the centre of a word inside the card cell at grid column c, row r (1 = bottom)?
bool in_cell(const word_box& w, int c, int r)
{
    const double margin = 56.69, gutter = 14.17, pw = 250, ph = 160;
    const double x0 = margin + (c - 1) * (gutter + pw), y0 = margin + (r - 1) * (gutter + ph);
    return w.x > x0 && w.x < x0 + pw && w.y > y0 && w.y < y0 + ph;
}

} // namespace

TEST_F(BusinessCards, RunGivesTheCardsTheLogAndTheMessage)
{
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const QString out = path("data/card_people_variable.pdf");
    ASSERT_EQ(r.outcome.outputs, QStringList{out});
    EXPECT_EQ(vd::finished_message(vd::run_file_names(job).first_output, r.errors),
              "card_people_variable.pdf created with 1 errors. Please check error.txt for details.");
    EXPECT_EQ(vexa_test::read_file(dir / "jobs" / "error.txt"), "Card 4 Line 6 : Text length exceeds 5\n");
    // No output under the .vexa-part name may be left behind once the run has ended.
    EXPECT_FALSE(QFile::exists(path("data/card_people_variable.pdf.vexa-part")));

    const auto check = vexa_test::run_command({"qpdf", "--check", out.toStdString()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    const auto info = vexa_test::run_command({"pdfinfo", out.toStdString()}).output;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("841.89 x 595.28 pts"), std::string::npos) << info;

    // The card design is one form drawn four times.
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/Subtype /Form"), 1);
    // A Do operator may be followed by a newline or a space. The two counts cannot overlap, so
    // their sum is the number of times a form is drawn.
    EXPECT_EQ(count(file, " Do\n") + count(file, " Do "), 4);
    // Each card has eight cut-mark lines.
    EXPECT_EQ(count(file, " l\n"), 32);

    const std::string text = pdf_text(out);
    // Two cards share 001 and the last one carries 004, so the printed number does not simply
    // count the cards on the sheet.
    EXPECT_EQ(count(text, "No. 001 Müller"), 2) << text;
    EXPECT_EQ(count(text, "No. 002 O'Neil [VIP]"), 1);
    EXPECT_EQ(count(text, "No. 004 Zoë"), 1);
    EXPECT_EQ(count(text, "Smith"), 0);
    // The first total is 1.1 times the amount spelled out in words: 1234567.89 x 1.1 =
    // 1358024.679, printed as 1358024.68. Each string must be found unbroken in the extracted
    // text.
    for (const char* s : {"PUNE", "DELHI", "MUMBAI", "Total: 1358024.68 EUR", "Total: 13.75 EUR", "Total: 7.70 EUR",
                          "Twelve Lakhs Thirty Four Thousand Five Hundred Sixty Seven Point Eight Nine"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;

    // Top left, top right, bottom left, bottom right.
    int seen = 0;
    // Cards fill the top row from left to right, then the bottom row. Row 2 is the top one, so the
    // third card is cell (1, 1) and the fourth cell (2, 1).
    for (const word_box& w : words(out)) {
        if (w.word == "Müller") {
            EXPECT_TRUE(in_cell(w, 1, 2) || in_cell(w, 2, 2)) << w.x << "," << w.y;
            ++seen;
        } else if (w.word == "O'Neil") {
            EXPECT_TRUE(in_cell(w, 1, 1)) << w.x << "," << w.y;
            ++seen;
        } else if (w.word == "Zoë") {
            EXPECT_TRUE(in_cell(w, 2, 1)) << w.x << "," << w.y;
            ++seen;
        } else if (w.word == "No." && in_cell(w, 1, 2)) {
            // Field (a) stands 10 mm right of the card's left edge: x from 56.69 + 28.35.
            EXPECT_GT(w.x, 56.69 + 28.35);
        }
    }
    // The position checks run only for names that were found. Without this count a missing name
    // would pass unnoticed.
    EXPECT_EQ(seen, 4);
    // The Lakh wording of card 1 is shrunk to its 80 mm (226.77 pt) maximum width.
    double first = 0, last = 0;
    for (const word_box& w : words(out))
        if (in_cell(w, 1, 2) && w.word == "Twelve")
            first = w.x;
        else if (in_cell(w, 1, 2) && w.word == "Nine")
            last = w.x;
    // If neither word is found both positions stay 0 and this lower bound fails. It also fails if
    // the wording wraps so that Nine falls back under Twelve.
    EXPECT_GT(last - first, 150);
    EXPECT_LT(last - first, 226.77);
    // The random letters of Pune and Delhi are there, one word each.
    for (const char* letter : {"P", "u", "n", "D", "h"}) {
        // Their positions are not checked, only that each letter is extracted as a word of its own
        // somewhere on the page.
        bool found = false;
        for (const word_box& w : words(out))
            found = found || w.word == letter;
        EXPECT_TRUE(found) << letter;
    }

    const auto fonts = vexa_test::run_command({"pdffonts", out.toStdString()}).output;
    EXPECT_NE(fonts.find("DejaVuSans-Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("yes yes"), std::string::npos) << fonts; // embedded, subset
    // One entry means that the four cards share a single embedded subset instead of adding one
    // each.
    EXPECT_EQ(count(fonts, "DejaVuSans-Bold"), 1) << fonts;
}

TEST_F(BusinessCards, AGridThatHoldsTheCityEndsWithoutErrors)
{
    // Changes the field that logged the error in the test above. A grid of 2 x 3 has six places,
    // enough for the six letters of Mumbai, where the limit was 5.
    job.m_var[5][4] = "0,2x3,";
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(r.errors, 0);
    // With no errors the message leaves out the pointer to error.txt. A full path goes in and only
    // the file name comes out.
    EXPECT_EQ(vd::finished_message(r.outcome.outputs.value(0), r.errors), "card_people_variable.pdf created.");
}

TEST_F(BusinessCards, QuantityPerFileSplitsAndTheNextFileStartsAFreshSheet)
{
    // The limit counts records, not cards: the first file holds both Müller cards and the O'Neil
    // card, three in all, and Zoë's goes to the second.
    job.m_qty_per_file = "2";
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const QString first = path("data/card_people_variable_1.pdf"), second = path("data/card_people_variable_2.pdf");
    ASSERT_EQ(r.outcome.outputs, (QStringList{first, second}));
    // run_file_names must arrive at the numbered name from the job alone, since the message is
    // built from it and not from the run's outputs.
    EXPECT_EQ(vd::finished_message(vd::run_file_names(job).first_output, 1),
              "card_people_variable_1.pdf created with 1 errors. Please check error.txt for details.");
    const std::string one = pdf_text(first), two = pdf_text(second);
    EXPECT_EQ(count(one, "Müller"), 2);
    EXPECT_EQ(count(one, "O'Neil"), 1);
    EXPECT_EQ(count(two, "Zoë"), 1);
    // Zoë opens the second file's sheet at the top left.
    bool found = false;
    for (const word_box& w : words(second))
        if (w.word == "Zoë") {
            // In the undivided run this card stood at the bottom right. Here it must be at the top
            // left, which shows that the grid position starts again with each file.
            EXPECT_TRUE(in_cell(w, 1, 2)) << w.x << "," << w.y;
            found = true;
        }
    EXPECT_TRUE(found);
    for (const QString& f : {first, second})
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", f.toStdString()}).exit_code, 0);
}

TEST_F(BusinessCards, TheJobsSettingsFileReadsBackTheSame)
{
    // Takes the settings through both forms, the parameter line and the file on disk, and back. An
    // empty error string means success at each step.
    vd::settings_data s;
    s.variable_box = job.m_var;
    s.set("num_start", "1");
    s.set("digits", "3");
    s.set("prefix_text", "No. ");
    const vd::parameter_line line = vd::settings_parameter_line(s);
    ASSERT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_TRUE(line.line.startsWith("variable_box~Text\t10\t-15\t")) << line.line.toStdString();
    EXPECT_TRUE(line.line.endsWith("konstants~|")) << line.line.toStdString();
    const QString file = path("jobs/job.txt");
    ASSERT_TRUE(vd::write_settings_file(file, s).isEmpty());
    const vd::settings_file_text read = vd::read_settings_file(file);
    ASSERT_TRUE(read.error.isEmpty());
    const vd::settings_data again = vd::settings_from_line(read.parameter_line);
    EXPECT_EQ(again.variable_box, job.m_var);
    // Comparing the line written again also covers the numbering settings, which the comparison of
    // variable_box does not reach.
    EXPECT_EQ(vd::settings_parameter_line(again).line, line.line);
}
