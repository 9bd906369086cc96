/*
 * Builds small PDF files, records and jobs for the tests, runs a job and reads its output back. A
 * job builder fills a run_job, run() draws it with an engine and a report of its own, and
 * run_checked() then puts the first output through qpdf. The readers take text, word positions or
 * raw page data from a finished file by way of the pdftotext and qpdf programs. The EXPECT checks
 * in the helpers fail the running test but let the helper go on to its return.
 */
#include "run_fixtures.h"

#include "engine/pdf_engine.h"
#include "variable_data/data_file.h"

#include <QFile>
#include <QRegularExpression>
#include <fstream>
#include <vector>
#include <gtest/gtest.h>

namespace vd_test {

// The ASSERT checks need a void return type. A failed one leaves this function only: the caller
// goes on, without a finished file.
void make_black_pdf(const std::filesystem::path& path, const std::vector<std::pair<double, double>>& pages)
{
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(path));
    for (const auto& [w, h] : pages) {
        pdf.append_page();
        pdf.set_page_width(w);
        pdf.set_page_height(h);
        pdf.set_fill_color({0, 0, 0, 1});
        pdf.rectangle(0, 0, w, h, engine::paint::fill);
        pdf.end_page();
    }
    ASSERT_TRUE(pdf.close_document());
}

// The stream's /Length is the true size of the garbage, so the file's structure holds and the
// damage shows only when the content is inflated.
std::string undecodable_content_pdf(double w, double h)
{
    const std::string garbage = "this is no zlib data at all";
    // Sizes are cut to whole units: 40.7 is written as 40.
    const std::string box = std::to_string(static_cast<int>(w)) + " " + std::to_string(static_cast<int>(h));
    return vexa_test::classic_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Contents 4 0 R >>",
                                   "<< /Length " + std::to_string(garbage.size()) + " /Filter /FlateDecode >>\nstream\n" +
                                       garbage + "\nendstream"});
}

QString make_card_pdf(const std::filesystem::path& path, double w, double h, int pages)
{
    engine::pdf_engine pdf;
    EXPECT_TRUE(pdf.create_document(path));
    for (int p = 1; p <= pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(w + 10);
        pdf.set_page_height(h + 10);
        // The page is 10 units larger than the card each way and the crop box takes 5 off every
        // side. For a 300 by 200 card the box runs from 5,5 to 305,205, so what shows is the
        // card's size but does not start at the page's origin.
        pdf.set_page_box(engine::box_kind::crop, {5, 5, w + 5, h + 5});
        pdf.set_color_space(engine::device_space::cmyk);
        pdf.set_stroke_color({0, 0, 0, 0.4});
        // The frame lies 3 units inside the crop box on every side: for w = 300 it runs from x = 8
        // to 302.
        pdf.rectangle(8, 8, w - 6, h - 6, engine::paint::stroke);
        // Page p bears p squares, which tells the pages apart: page 3 has them at x = 10, 16 and
        // 22.
        for (int k = 0; k < p; ++k)
            pdf.rectangle(10 + 6 * k, 10, 4, 4, engine::paint::fill);
    }
    EXPECT_TRUE(pdf.close_document());
    return QString::fromStdString(path.string());
}

// The state's name goes into both the content and the page's resources; the two must stay the same
// for "gs" to find its dictionary.
QString make_card_naming_a_state(const std::filesystem::path& path, const std::string& state, int pages)
{
    const std::string data = "q /" + state + " gs 0 0 0 1 k 8 8 234 144 re f Q\n";
    // Object numbers follow the order of the list: 1 the catalogue, 2 the page tree, then the
    // pages, then the content and the state they share. With two pages these are 3 and 4, 5, and
    // 6.
    const int contents = 3 + pages, gs = 4 + pages;
    std::string kids;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    for (int k = 0; k < pages; ++k) {
        kids += (k ? " " : "") + std::to_string(3 + k) + " 0 R";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 250 160] /Contents " + std::to_string(contents) +
                          " 0 R /Resources << /ExtGState << /" + state + " " + std::to_string(gs) + " 0 R >> >> >>");
    }
    // The page tree's place was kept empty above, as its list of kids is known only after the
    // loop.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    objects.push_back("<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    objects.push_back("<< /Type /ExtGState /ca 0.5 >>");
    std::ofstream(path, std::ios::binary) << vexa_test::classic_pdf(objects);
    return QString::fromStdString(path.string());
}

// The records hold awkward values on purpose of the run: brackets in a name, a town in two
// spellings, an amount that is no number and a quantity of 0.
std::shared_ptr<const vd::record_store> people_records(const std::filesystem::path& path)
{
    // Windows-1252: ü = FC, ë = EB.
    const QByteArray bytes = "Name;City;Amount;Qty\r\n"
                             "M\xFCller;Pune;1234567.89;2\r\n"
                             "O'Neil [VIP];Delhi;12.5;1\r\n"
                             "Smith;pune;abc;0\r\n"
                             "Zo\xEB;Mumbai;7;1\r\n";
    QFile f(QString::fromStdString(path.string()));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes out what QFile still buffers, before the reader opens the file by its name.
    f.close();
    vd::data_read_options o;
    o.encoding = QStringLiteral("WindowsLatin1");
    o.field_sep = QStringLiteral(";");
    const vd::data_read_result r = vd::read_data_file(f.fileName(), o, [](const QString&) { return true; });
    EXPECT_TRUE(r.error.isEmpty());
    return std::make_shared<vd::record_store>(r.head, r.filedata);
}

vd::field_row row(std::initializer_list<const char*> cells)
{
    vd::field_row r;
    for (const char* c : cells)
        r << QString::fromUtf8(c);
    // Short rows are filled with empty cells up to 12; a longer one is kept whole.
    while (r.size() < 12)
        r << QString();
    return r;
}

vd::run_job acceptance_job(const QString& card_pdf, const QString& data_file,
                           std::shared_ptr<const vd::record_store> records)
{
    vd::run_job job;
    job.input_file = card_pdf;
    job.data_file = data_file;
    job.records = std::move(records);
    job.pref_unit = "mm";
    job.m_use_as_template = true;
    // The count is taken through job.records, since the parameter was moved from above. The
    // records must not be null.
    job.m_pg_qty = QString::number(job.records->count());
    job.m_pg_no = "1";
    job.m_place_template = true;
    job.m_num_start = "1";
    job.m_digits = "3";
    job.m_skip = "1";
    job.m_prefix_text = "No. ";
    // With people_records this drops Smith, whose Qty is 0; the other quantities, 2, 1 and 1, add
    // up to the four places of the 2 by 2 layout.
    job.m_filter = "[Qty]<>0";
    job.m_qty_field_name = "Qty";
    job.m_multiples = "1";
    job.m_layout = true;
    job.m_sheetx = "297";
    job.m_sheety = "210";
    job.m_cols = "2";
    job.m_rows = "2";
    // In points, 88.19 by 56.44 mm is 250 by 160 (250 / 72 * 25.4 = 88.19).
    job.m_cardx = "88.19";
    job.m_cardy = "56.44";
    job.m_marginl = "20";
    job.m_marginb = "20";
    job.m_gutterx = "5";
    job.m_guttery = "5";
    job.m_start = "TL";
    job.m_colrow = "Row Wise";
    job.m_reg_mark = "Cut Marks";
    job.m_rm_offset = "2";
    job.m_rm_width = "5";
    const char* font = "DejaVu Sans*Bold";
    const char* colour = "0 0 0 1,None,.25,100,100,0";
    job.m_var = {
        row({"Text", "10", "-15", "", "0", "", "", "[$number] [Name]", font, "10", colour, ""}),
        row({"Text", "10", "40", "", "0", "", "", "@@upper{[City]}", font, "10", colour, ""}),
        row({"Variable", "tot", "", "", "", "", "", "@@format{@@mul{[Amount]~1.1}~1~2~r}", "", "", "", ""}),
        row({"Text", "-10", "20", "R", "0", "", "", "Total: [tot] EUR", font, "10", colour, ""}),
        row({"Text", "10", "10", "", "0", "80", "", "@@in_words{[Amount]}", font, "6", colour, ""}),
        row({"Text Random", "50", "30", "LB", "0,1x5,", "30", "10", "[City]", font, "8", colour, ""}),
    };
    // Reads the columns and rows, so it must come after both are set.
    job.m_orient = vd::card_orientations(true, job.m_cols, job.m_rows, {});
    return job;
}

// Sets only the fields below; others keep what the caller gave them. The card file is the job's
// input, but its page is not placed on the output.
void one_page_job(vd::run_job& job, const std::filesystem::path& dir, double w, double h)
{
    job.input_file = make_card_pdf(dir / "page.pdf", w, h);
    job.pref_unit = "pt";
    job.m_use_as_template = true;
    job.m_pg_no = "1";
    job.m_pg_qty = "1";
    job.m_place_template = false;
}

vd::run_job single_card_job(const std::filesystem::path& dir)
{
    vd::run_job job;
    one_page_job(job, dir, 300, 200);
    return job;
}

QString run_checked(const vd::run_job& job, run_result& result)
{
    result = run(job);
    EXPECT_EQ(result.status, "END") << result.message;
    // A run without outputs gives an empty name here, not a crash. qpdf --check ends with 0 only
    // when it finds neither errors nor warnings.
    const QString out = result.outcome.outputs.value(0);
    const auto check = vexa_test::run_command({"qpdf", "--check", out.toStdString()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    return out;
}

std::string status_word(const vd::kept_report& report)
{
    switch (report.status) {
    case vd::kept_report::state::finished: return "END";
    case vd::kept_report::state::failed: return "ERROR";
    case vd::kept_report::state::running: break;
    }
    // Reached when the run told neither an end nor a failure.
    return "START";
}

run_result run(const vd::run_job& job, const vd::field_writer_table& writers)
{
    engine::pdf_engine pdf;
    vd::kept_report report;
    run_result r;
    r.outcome = vd::run_variable_data(job, pdf, report, writers);
    r.status = status_word(report);
    r.message = report.message.toStdString();
    r.errors = report.errors;
    r.told = report.told;
    // However the run ended, it must leave no document open in the engine.
    EXPECT_FALSE(pdf.has_document());
    return r;
}

// The fields replace the job's own and stay in it after the call.
QString run_checked(vd::run_job& job, QList<vd::field_row> fields, run_result& result,
                    const vd::field_writer_table& writers)
{
    job.m_var = std::move(fields);
    result = run(job, writers);
    EXPECT_EQ(result.status, "END") << result.message;
    const QString out = result.outcome.outputs.value(0);
    const auto check = vexa_test::run_command({"qpdf", "--check", out.toStdString()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    return out;
}

// Each page's text ends in a form feed, so a test can see where pages part: "Ann\n\fEve\n\f" is
// two pages.
std::string pdf_text(const QString& pdf)
{
    return vexa_test::run_command({"pdftotext", "-raw", "-enc", "UTF-8", pdf.toStdString(), "-"}).output;
}

// Returns the whole file, not one page: with streams uncompressed and no object streams, operators
// and dictionaries can both be searched as plain text.
std::string page_content(const QString& pdf)
{
    return vexa_test::run_command(
               {"qpdf", "--stream-data=uncompress", "--object-streams=disable", pdf.toStdString(), "-"})
        .output;
}

// Pages count from 1. Words come in the order pdftotext lists them.
std::vector<word_box> words(const QString& pdf, int page)
{
    const auto out = vexa_test::run_command({"pdftotext", "-bbox", "-f", std::to_string(page), "-l",
                                             std::to_string(page), pdf.toStdString(), "-"})
                         .output;
    const QString html = QString::fromStdString(out);
    double page_height = 0;
    const QRegularExpression page_re(R"re(<page width="([\d.]+)" height="([\d.]+)")re");
    if (const auto m = page_re.match(html); m.hasMatch())
        page_height = m.captured(2).toDouble();
    std::vector<word_box> result;
    const QRegularExpression word_re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = word_re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        word_box w;
        // "&amp;" is turned back last, so that a text of "&amp;apos;" ends as "&apos;" and not as
        // an apostrophe.
        w.word = m.captured(5).replace("&apos;", "'").replace("&amp;", "&").toStdString();
        w.x = (m.captured(1).toDouble() + m.captured(3).toDouble()) / 2;
        // pdftotext measures y down from the top, word_box up from the bottom. On a page 200 high,
        // yMin 20 and yMax 30 give top 180, bottom 170 and y 175.
        w.y = page_height - (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2;
        w.left = m.captured(1).toDouble();
        w.right = m.captured(3).toDouble();
        w.bottom = page_height - m.captured(4).toDouble();
        w.top = page_height - m.captured(2).toDouble();
        result.push_back(w);
    }
    return result;
}

// Matches do not overlap: "aa" is found once in "aaa". The text sought must not be empty, or the
// search would never move on.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace vd_test
