// Page content whose compressed data do not decode, through the engine's tools as a replayed
// step (the real run_script, as a child process): the tools copy page content as stored,
// so such an input is refused as a file that cannot be read, with its page named, and
// nothing is written; content that decodes, however it is encoded, is written as before.
#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "pdfreader/filters.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

const std::string drawing = "0 0 1 rg 100 100 300 400 re f\n";

// zlib data of `text` (Qt's compression with its four-byte length taken off).
std::string flate(const std::string& text)
{
    return qCompress(QByteArray::fromStdString(text)).mid(4).toStdString();
}

std::string hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toStdString() + ">";
}

using vexa_test::png_rows;
using vexa_test::run_length;
using vexa_test::tiff_rows;

// A content stream as a file holds it: what its dictionary has besides /Length, its data,
// and what its /Length says when that is not the data's size.
struct stream_spec {
    std::string keys;
    std::string data;
    std::string length = {};
};

const stream_spec good{"/Filter /FlateDecode", flate(drawing)};
const stream_spec not_zlib{"/Filter /FlateDecode", "these bytes are not zlib data at all"};
// Under LZW alone, codes that name no entry of the table (qpdf's check tells of it).
const stream_spec not_lzw{"/Filter /LZWDecode", "\xff\xff\xff\xff\xff\xff these bytes are no LZW codes \xff\xfe"};

// A PDF of A4 pages; page k draws the streams pages[k] names (indices into `streams`), one
// as its /Contents or several as an array; the `extra` objects follow the streams. Written
// with a classic table.
std::string pdf_of(const std::vector<stream_spec>& streams, const std::vector<std::vector<int>>& pages,
                   const std::vector<std::string>& extra = {})
{
    const int first_page = 3, first_stream = first_page + static_cast<int>(pages.size());
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t k = 0; k < pages.size(); ++k)
        kids += std::to_string(first_page + static_cast<int>(k)) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (const std::vector<int>& page : pages) {
        std::string refs;
        for (const int s : page)
            refs += std::to_string(first_stream + s) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                          (page.size() == 1 ? refs : "[" + refs + "]") + " >>");
    }
    for (const stream_spec& s : streams)
        objects.push_back("<< /Length " + (s.length.empty() ? std::to_string(s.data.size()) : s.length) + " " + s.keys +
                          " >>\nstream\n" + s.data + "\nendstream");
    objects.insert(objects.end(), extra.begin(), extra.end());
    return vexa_test::classic_pdf(objects);
}

// Three pages, the second's content `second`.
std::string three_pages(const stream_spec& second)
{
    return pdf_of({good, second, good}, {{0}, {1}, {2}});
}

void put(const fs::path& path, const std::string& bytes)
{
    QFile f(QString::fromStdString(path.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(bytes));
}

std::string message_for(const std::string& file, int page)
{
    return "Unable to open " + file + ": it is not a readable PDF file (the content of page " + std::to_string(page) +
           " is damaged: its compressed data do not decode).";
}

// The files in `folder` that are not `inputs`.
std::set<std::string> written_in(const fs::path& folder, const std::vector<std::string>& inputs)
{
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.insert(entry.path().filename().string());
    for (const std::string& input : inputs)
        out.erase(input);
    return out;
}

struct tool_case {
    const char* name;
    const char* step;
    bool two_inputs; // a good file first, then the damaged one
};

void PrintTo(const tool_case& c, std::ostream* out)
{
    *out << c.name;
}

const tool_case tools[] = {
    {"rotate", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", false},
    {"select", "page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~1-3|back~0|last_page~0|inter_pages~1|\r\n", false},
    {"reverse", "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n", false},
    {"duplicate", "duplicate\r\npg_no~|delete_others~0|times~2|page_wise~0|\r\n", false},
    {"blanks", "blank_page\r\nfblanks~1|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~|\r\n", false},
    {"opacity", "opacity\r\nx~|\r\n", false},
    {"combine", "combine\r\nname_sort~0|odd_even~0|\r\n", true},
    {"interleave", "combine\r\nname_sort~0|odd_even~1|\r\n", true},
    {"split", "split\r\nhor_ver~1,0|parts~1,1|\r\n", false},
    {"tile",
     "tile\r\nset_names~-1|sh_wd~148mm|sh_ht~210mm|prt_wd~138mm|prt_ht~200mm|overlap~10mm|info_space~0mm|"
     "duplex~0|auto_rotate~1|\r\n",
     false},
    {"scale", "scale\r\ns_width~100|s_height~|\r\n", false},
    {"resize", "resize\r\nx~|\r\n", false},
    {"add_text", "add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|\r\n", false},
    {"ups", "ups\r\nauto~1|columns~2|rows~2|side_lay~1|\r\n", false},
    {"single_copy", "single_copy\r\nsh_wd~460.00mm|sh_ht~330.00mm|prt_wd~450.00mm|prt_ht~320.00mm|bleed~2.70mm|\r\n",
     false},
    {"centre_pin", "centre_pin\r\nthick~0.13|bleed~3.30mm|\r\n", false},
    {"join", "join\r\ng_x~6.35mm|bleed~3.00mm|\r\n", false},
};

const char* step_of(const std::string& name)
{
    for (const tool_case& c : tools)
        if (name == c.name)
            return c.step;
    return "";
}

class replayed_step : public vexa_test::run_script_home<::testing::TestWithParam<tool_case>> {
protected:
    // The step run by run_script over `inputs` (names of files in the job folder).
    vexa_test::command_result replay(const std::string& step, const std::vector<std::string>& inputs)
    {
        fs::create_directories(job());
        const fs::path script = dir_.path() / "step.sts";
        put(script, step);
        std::vector<std::string> argv{RUN_SCRIPT, "--yes", script.string()};
        for (const std::string& input : inputs)
            argv.push_back((job() / input).string());
        return vexa_test::run_command(argv);
    }
    fs::path job() const { return dir_.path() / "job"; }
};

using DamagedContent = replayed_step;

TEST_P(DamagedContent, TheStepRefusesTheInputNamingThePageAndWritesNothing)
{
    const tool_case& c = GetParam();
    fs::create_directories(job());
    put(job() / "good.pdf", three_pages(good));
    put(job() / "junk.pdf", "not a PDF file\n");
    const std::vector<std::string> inputs = c.two_inputs ? std::vector<std::string>{"good.pdf", "damaged.pdf"}
                                                         : std::vector<std::string>{"damaged.pdf"};
    vexa_test::command_result run;
    for (const stream_spec& damaged : {not_zlib, not_lzw}) {
        put(job() / "damaged.pdf", three_pages(damaged));
        run = replay(c.step, inputs);
        EXPECT_NE(run.output.find(message_for("damaged.pdf", 2)), std::string::npos) << damaged.keys << ": " << run.output;
        EXPECT_EQ(run.output.find("getStreamData"), std::string::npos) << run.output;
        EXPECT_EQ(written_in(job(), {"good.pdf", "damaged.pdf", "junk.pdf"}), std::set<std::string>{})
            << damaged.keys << ": " << run.output;
        EXPECT_NE(run.exit_code, 0) << damaged.keys;
    }

    // Exit code as for any input the step cannot read.
    const std::vector<std::string> junk_inputs = c.two_inputs ? std::vector<std::string>{"good.pdf", "junk.pdf"}
                                                              : std::vector<std::string>{"junk.pdf"};
    const auto refused = replay(c.step, junk_inputs);
    EXPECT_NE(refused.output.find("Unable to open junk.pdf: it is not a readable PDF file."), std::string::npos)
        << refused.output;
    EXPECT_NE(run.exit_code, 0);
    EXPECT_EQ(run.exit_code, refused.exit_code) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Replayed, DamagedContent, ::testing::ValuesIn(tools),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

// A page whose resources name a graphics state by a name holding a NUL ("#00", which a name
// may not hold): qpdf cannot read that entry's key and keeps the state under a key of its
// own making, so the page's "gs" finds nothing in the output. The step writes the output
// and says so, naming the file; the same file with a sound name gets no such word.
using DamagedDictionaries = replayed_step;

// Three pages drawing one stream; the first page's resources name the state by `name`.
std::string page_naming_a_state(const std::string& name)
{
    const std::string data = "q /" + name + " gs " + drawing + "Q\n";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R";
    return vexa_test::classic_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                   page + " /Resources << /ExtGState << /" + name + " 7 0 R >> >> >>", page + " >>",
                                   page + " >>",
                                   "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream",
                                   "<< /Type /ExtGState /ca 0.5 >>"});
}

TEST_P(DamagedDictionaries, TheStepWritesTheOutputAndWarnsNamingTheFile)
{
    const tool_case& c = GetParam();
    const std::string warning = "warning: WARNING : named.pdf holds damaged dictionaries";
    for (const bool damaged : {true, false}) {
        fs::remove_all(job());
        fs::create_directories(job());
        put(job() / "good.pdf", three_pages(good));
        put(job() / "named.pdf", page_naming_a_state(damaged ? "G#00x" : "Gx"));
        if (!damaged) {
            const auto check = vexa_test::run_command({"qpdf", "--check", (job() / "named.pdf").string()});
            ASSERT_EQ(check.exit_code, 0) << "the sound file is sound: " << check.output;
        }
        const auto run = replay(c.step, c.two_inputs ? std::vector<std::string>{"good.pdf", "named.pdf"}
                                                     : std::vector<std::string>{"named.pdf"});
        EXPECT_EQ(run.exit_code, 0) << damaged << ": " << run.output;
        EXPECT_NE(run.output.find("output: "), std::string::npos) << damaged << ": " << run.output;
        EXPECT_EQ(run.output.find(warning) != std::string::npos, damaged) << run.output;
        EXPECT_EQ(run.output.find("good.pdf holds damaged"), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Replayed, DamagedDictionaries, ::testing::ValuesIn(tools),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

// Inputs whose cross-reference data are broken, which qpdf reads only by rebuilding the
// table from the objects it finds in the file: the step writes the output and says the
// file was repaired, naming it. Damage qpdf reads past without rebuilding anything gets
// no such word, nor does a sound file.
using RepairedInputs = replayed_step;

using vexa_test::entry_moved;
using vexa_test::pages_with_a_font;
using vexa_test::startxref_to;

std::string repaired_warning(const std::string& file)
{
    return "warning: WARNING : " + file +
           " was damaged and has been repaired: parts of it may be missing from the output; check the output "
           "before it goes to press.";
}

std::size_t times_in(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Every PDF file a step wrote (in the folder and the folders in it) reads back without a
// word from qpdf.
void expect_checked(const fs::path& folder, const std::vector<std::string>& inputs, const std::string& what)
{
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".pdf" ||
            std::ranges::find(inputs, entry.path().filename().string()) != inputs.end())
            continue;
        ++files;
        const auto check = vexa_test::run_command({"qpdf", "--check", entry.path().string()});
        EXPECT_EQ(check.exit_code, 0) << what << ", " << entry.path().filename() << ": " << check.output;
    }
    EXPECT_GT(files, 0) << what;
}

TEST_P(RepairedInputs, TheStepWritesTheOutputAndWarnsNamingTheFile)
{
    const tool_case& c = GetParam();
    const std::string sound = vexa_test::classic_pdf(pages_with_a_font());
    for (const bool damaged : {true, false}) {
        fs::remove_all(job());
        fs::create_directories(job());
        put(job() / "good.pdf", three_pages(good));
        put(job() / "repaired.pdf", damaged ? startxref_to(sound, "7") : sound);
        const std::vector<std::string> inputs = c.two_inputs ? std::vector<std::string>{"good.pdf", "repaired.pdf"}
                                                             : std::vector<std::string>{"repaired.pdf"};
        const auto run = replay(c.step, inputs);
        EXPECT_EQ(run.exit_code, 0) << damaged << ": " << run.output;
        EXPECT_NE(run.output.find("output: "), std::string::npos) << damaged << ": " << run.output;
        EXPECT_EQ(times_in(run.output, repaired_warning("repaired.pdf")), damaged ? 1u : 0u) << run.output;
        EXPECT_EQ(run.output.find("good.pdf was damaged"), std::string::npos) << run.output;
        expect_checked(job(), inputs, damaged ? "damaged" : "sound");
    }
}

INSTANTIATE_TEST_SUITE_P(Replayed, RepairedInputs, ::testing::ValuesIn(tools),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

// PDF TO JPEG draws the pages instead of copying them, but a page whose content does not
// decode would come out blank or cut short: it fails as a page that cannot be rendered does
// ("Page N Error", told as the step's warning) and the other pages are drawn; with no page
// left to draw the input fails. Only the pages asked for are judged.
using DrawnPages = replayed_step;

TEST_P(DrawnPages, APageWhoseContentDoesNotDecodeIsAPageThatCannotBeRendered)
{
    const tool_case& c = GetParam();
    fs::create_directories(job());
    put(job() / "damaged.pdf", three_pages(not_zlib));
    const auto run = replay(c.step, {"damaged.pdf"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(times_in(run.output, "warning: Page 2 Error"), 1u) << run.output;
    EXPECT_EQ(written_in(job(), {"damaged.pdf"}), (std::set<std::string>{"damaged_1.jpg", "damaged_3.jpg"}))
        << run.output;

    // Pages 1 and 3 only: nothing to tell.
    fs::remove_all(job());
    fs::create_directories(job());
    put(job() / "damaged.pdf", three_pages(not_zlib));
    std::string odd = c.step;
    odd.replace(odd.find("pg_no~All"), 9, "pg_no~Odd");
    const auto drawn = replay(odd, {"damaged.pdf"});
    EXPECT_EQ(drawn.exit_code, 0) << drawn.output;
    EXPECT_EQ(drawn.output.find("Error"), std::string::npos) << drawn.output;
    EXPECT_EQ(written_in(job(), {"damaged.pdf"}), (std::set<std::string>{"damaged_1.jpg", "damaged_3.jpg"}))
        << drawn.output;

    // Every page damaged: nothing is drawn, and the input fails.
    fs::remove_all(job());
    fs::create_directories(job());
    put(job() / "spoilt.pdf", pdf_of({not_zlib}, {{0}, {0}}));
    const auto none = replay(c.step, {"spoilt.pdf"});
    EXPECT_NE(none.exit_code, 0) << none.output;
    EXPECT_NE(none.output.find("No page of spoilt.pdf could be converted to JPEG."), std::string::npos) << none.output;
    EXPECT_EQ(written_in(job(), {"spoilt.pdf"}), std::set<std::string>{}) << none.output;
}

// A file read only by repairing it is drawn as the renderer repairs it, and said so once.
TEST_P(DrawnPages, AnInputReadOnlyByRepairIsDrawnAndSaidSo)
{
    const tool_case& c = GetParam();
    const std::string sound = vexa_test::classic_pdf(pages_with_a_font());
    for (const bool damaged : {true, false}) {
        fs::remove_all(job());
        fs::create_directories(job());
        put(job() / "repaired.pdf", damaged ? startxref_to(sound, "7") : sound);
        const auto run = replay(c.step, {"repaired.pdf"});
        EXPECT_EQ(run.exit_code, 0) << damaged << ": " << run.output;
        EXPECT_EQ(times_in(run.output, repaired_warning("repaired.pdf")), damaged ? 1u : 0u) << run.output;
        EXPECT_EQ(written_in(job(), {"repaired.pdf"}),
                  (std::set<std::string>{"repaired_1.jpg", "repaired_2.jpg", "repaired_3.jpg"}))
            << run.output;
    }
}

// Each kind of damage: the pages are drawn, and a repair is told once, also one that the
// renderer came upon only as it drew a page.
TEST_P(DrawnPages, EachRepairIsToldOnce)
{
    const tool_case& c = GetParam();
    fs::create_directories(job());
    for (const vexa_test::damaged_pdf& d : vexa_test::repairable_damages(job())) {
        fs::remove_all(job());
        fs::create_directories(job());
        put(job() / "job.pdf", d.pdf);
        const auto run = replay(c.step, {"job.pdf"});
        ASSERT_EQ(run.exit_code, 0) << d.name << ": " << run.output;
        EXPECT_EQ(times_in(run.output, repaired_warning("job.pdf")), d.repaired ? 1u : 0u) << d.name << ": "
                                                                                            << run.output;
        EXPECT_EQ(written_in(job(), {"job.pdf"}), (std::set<std::string>{"job_1.jpg", "job_2.jpg", "job_3.jpg"}))
            << d.name << ": " << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Replayed, DrawnPages,
                         ::testing::Values(tool_case{"pdf_jpeg", "pdf_jpeg\r\npg_no~All|jpeg_res~20|cspace~2|folder_choice~0|\r\n",
                                                     false}),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

// Each kind of damage, through a tool that keeps the input's pages and one that places them
// as forms.
TEST_F(replayed_step, EachRepairIsToldAndWhatQpdfReadsPastIsNot)
{
    fs::create_directories(job());
    const std::vector<vexa_test::damaged_pdf> damages = vexa_test::repairable_damages(job());
    const std::vector<std::pair<const char*, const char*>> steps = {
        {step_of("rotate"), "job_rotated.pdf"},
        {step_of("scale"), "job_scaled.pdf"},
    };
    for (const vexa_test::damaged_pdf& d : damages) {
        for (const auto& [step, output] : steps) {
            fs::remove_all(job());
            fs::create_directories(job());
            put(job() / "job.pdf", d.pdf);
            const auto run = replay(step, {"job.pdf"});
            const std::string what = std::string(d.name) + ", " + output;
            ASSERT_EQ(run.exit_code, 0) << what << ": " << run.output;
            EXPECT_EQ(times_in(run.output, repaired_warning("job.pdf")), d.repaired ? 1u : 0u) << what << ": " << run.output;
            ASSERT_TRUE(fs::exists(job() / output)) << what;
            const auto check = vexa_test::run_command({"qpdf", "--check", (job() / output).string()});
            EXPECT_EQ(check.exit_code, 0) << what << ": " << check.output;
            EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << what << ": " << check.output;
            const auto pages = vexa_test::run_command({"qpdf", "--show-npages", (job() / output).string()});
            EXPECT_EQ(pages.output, "3\n") << what;
        }
    }
}

// One repaired input split into three files in one run: the run tells of it once, and
// every file is written.
TEST_F(replayed_step, ARepairedInputOfSeveralOutputsIsToldOnce)
{
    fs::create_directories(job());
    put(job() / "job.pdf", entry_moved(vexa_test::classic_pdf(pages_with_a_font()), 9, 7));
    const auto run = replay("page\r\neven_odd~0,0,0,0,0,0,1,0,0|ex_pages~1|back~0|last_page~0|inter_pages~1|\r\n",
                            {"job.pdf"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(times_in(run.output, repaired_warning("job.pdf")), 1u) << run.output;
    for (const char* part : {"job_1-1.pdf", "job_2-2.pdf", "job_3-3.pdf"}) {
        const fs::path file = job() / "Pages from job" / part;
        ASSERT_TRUE(fs::exists(file)) << part << ": " << run.output;
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", file.string()}).exit_code, 0) << part;
    }
}

// A file qpdf cannot rebuild (no trailer left to say where its catalogue is, or a file
// with a cross-reference stream that cannot be found) is refused as one that could not be
// repaired, and nothing is written.
TEST_F(replayed_step, AFileThatCannotBeRepairedIsRefused)
{
    fs::create_directories(job());
    for (const std::string& pdf : vexa_test::unrepairable_damages(job())) {
        fs::remove_all(job());
        fs::create_directories(job());
        put(job() / "job.pdf", pdf);
        for (const char* step : {step_of("rotate"), step_of("ups")}) {
            const auto run = replay(step, {"job.pdf"});
            EXPECT_NE(run.exit_code, 0) << run.output;
            EXPECT_NE(run.output.find("Unable to open job.pdf: the file is damaged and could not be repaired."),
                      std::string::npos)
                << run.output;
            EXPECT_EQ(written_in(job(), {"job.pdf"}), std::set<std::string>{}) << run.output;
        }
    }
    // A PDF header and no object after it: no PDF file at all.
    put(job() / "job.pdf", "%PDF-1.4\nthese bytes are no PDF file's\n");
    const auto run = replay(step_of("rotate"), {"job.pdf"});
    EXPECT_NE(run.output.find("Unable to open job.pdf: it is not a readable PDF file."), std::string::npos)
        << run.output;
}

// A file protected by a password (that the program does not ask for) is refused as such,
// whichever tool has it, and nothing is written.
using ProtectedInput = replayed_step;

TEST_P(ProtectedInput, TheStepSaysThatAPasswordProtectsIt)
{
    const tool_case& c = GetParam();
    fs::create_directories(job());
    put(job() / "good.pdf", three_pages(good));
    put(job() / "plain.pdf", three_pages(good));
    const auto encrypted = vexa_test::run_command({"qpdf", "--encrypt", "user", "owner", "256", "--",
                                                   (job() / "plain.pdf").string(), (job() / "locked.pdf").string()});
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.output;
    fs::remove(job() / "plain.pdf");
    const std::vector<std::string> inputs = c.two_inputs ? std::vector<std::string>{"good.pdf", "locked.pdf"}
                                                         : std::vector<std::string>{"locked.pdf"};
    const auto run = replay(c.step, inputs);
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("Unable to open locked.pdf: it is protected by a password."), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("not a readable PDF file"), std::string::npos) << run.output;
    EXPECT_EQ(written_in(job(), {"good.pdf", "locked.pdf"}), std::set<std::string>{}) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Replayed, ProtectedInput, ::testing::ValuesIn(tools),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Drawn, ProtectedInput,
                         ::testing::Values(tool_case{"pdf_jpeg", "pdf_jpeg\r\npg_no~All|jpeg_res~20|cspace~2|folder_choice~0|\r\n",
                                                     false}),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

// Damaged in other ways, through a tool that keeps the input's pages and one that places
// them as forms; an older output of the same name stays as it was.
TEST_F(replayed_step, ContentCutShortOrDamagedUnderAnotherFilterIsRefusedAndTheOldOutputKept)
{
    const std::string zlib = flate(drawing + drawing + drawing);
    std::string broken = zlib;
    broken[2] = static_cast<char>(broken[2] | 0x06); // the first block of a type there is not
    const std::vector<std::pair<const char*, stream_spec>> damaged = {
        {"cut short", {"/Filter /FlateDecode", zlib.substr(0, zlib.size() / 2)}},
        {"damaged inside", {"/Filter /FlateDecode", broken}},
        {"not zlib under ASCIIHex", {"/Filter [/ASCIIHexDecode /FlateDecode]", hex("not zlib data")}},
        {"cut short under ASCIIHex", {"/Filter [/AHx /Fl]", hex(zlib.substr(0, zlib.size() - 9))}},
        {"not zlib under a PNG predictor",
         {"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 8 >>", "not zlib data at all"}},
        {"cut short under a TIFF predictor",
         {"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 8 >>",
          flate(tiff_rows(drawing, 8)).substr(0, 20)}},
        {"a predictor there is not", {"/Filter /FlateDecode /DecodeParms << /Predictor 3 /Columns 8 >>", zlib}},
        {"PNG rows of no columns",
         {"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 0 >>", flate(png_rows(drawing, 8))}},
        {"TIFF rows of three bits",
         {"/Filter [/FlateDecode] /DecodeParms [<< /Predictor 2 /Columns 8 /BitsPerComponent 3 >>]",
          flate(tiff_rows(drawing, 8))}},
        {"not zlib under RunLength", {"/Filter [/RunLengthDecode /FlateDecode]", run_length("not zlib data")}},
        {"cut short under RunLength", {"/Filter [/RL /Fl]", run_length(zlib).substr(0, zlib.size() / 2)}},
        {"not zlib over RunLength", {"/Filter [/FlateDecode /RunLengthDecode]", "not zlib data at all"}},
        {"not zlib under Flate with a PNG predictor",
         {"/Filter [/FlateDecode /FlateDecode] /DecodeParms [<< /Predictor 12 /Columns 8 >> null]",
          flate(png_rows("not zlib data at all", 8))}},
        {"not zlib under LZW without early change",
         {"/Filter [/LZWDecode /FlateDecode] /DecodeParms [<< /EarlyChange 0 >> null]",
          vexa_test::lzw_literals(vexa_test::digit_comments(25), false)}},
        {"cut short under LZW without early change",
         {"/Filter [/LZW /Fl] /DecodeParms [<< /EarlyChange 0 >> null]",
          vexa_test::lzw_literals(flate(drawing + vexa_test::digit_comments(25)).substr(0, 300), false)}},
        // Content under a filter other than Flate whose data that filter cannot decode.
        {"codes beyond the table under LZW",
         {"/Filter /LZWDecode", "\xff\xff\xff\xff\xff\xff these bytes are no LZW codes \xff\xfe"}},
        {"codes beyond the table under LZW without early change",
         {"/Filter [/LZW] /DecodeParms [<< /EarlyChange 0 >>]", "\x80\x0b\xff\xff\xff\xff\xff\xff\xff"}},
        {"letters that are no digits under ASCII85", {"/Filter /ASCII85Decode", "87cURD]i,\"Ebo80{}~>"}},
        {"letters that are no digits under ASCIIHex", {"/Filter /AHx", "30 20 30 zz 72 67>"}},
        // No data, under parameters that cannot be applied even to none.
        {"nothing under a predictor there is not",
         {"/Filter /FlateDecode /DecodeParms << /Predictor 3 /Columns 8 >>", ""}},
        {"nothing under TIFF rows of no colours",
         {"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 8 /Colors 0 >>", ""}},
    };
    // Each step and the output it would write.
    const std::vector<std::pair<const char*, std::string>> steps = {
        {step_of("rotate"), "damaged_rotated.pdf"},
        {step_of("scale"), "damaged_scaled.pdf"},
    };
    const std::string old_bytes = "an older output, not to be lost\n";
    for (const auto& [how, spec] : damaged) {
        for (const auto& [step, output] : steps) {
            fs::remove_all(job());
            fs::create_directories(job());
            put(job() / "damaged.pdf", three_pages(spec));
            put(job() / output, old_bytes);
            const auto run = replay(step, {"damaged.pdf"});
            EXPECT_NE(run.exit_code, 0) << how << ", " << output;
            EXPECT_NE(run.output.find(message_for("damaged.pdf", 2)), std::string::npos)
                << how << ", " << output << ": " << run.output;
            EXPECT_EQ(vexa_test::read_file(job() / output), old_bytes) << how << ", " << output;
            EXPECT_EQ(written_in(job(), {"damaged.pdf", output}), std::set<std::string>{}) << how << ", " << output;
        }
    }
}

// How a damaged copied stream is stored does not hide it: an indirect /Length, white space
// before the stream's end, a stream two pages share or the second of an array, pages in
// object streams, an encrypted file. The damage is told, and sound content is written.
TEST_F(replayed_step, HowADamagedStreamIsStoredDoesNotHideIt)
{
    const std::string data = not_zlib.data;
    const std::string size = std::to_string(data.size());
    // The first object after the streams of three_pages-like files of three streams.
    const std::string after_streams = "9";
    struct input {
        const char* name;
        std::string pdf;
        int damaged_page; // 0: none
    };
    std::vector<input> inputs = {
        {"indirect length", pdf_of({good, {not_zlib.keys, data, after_streams + " 0 R"}, good}, {{0}, {1}, {2}}, {size}),
         2},
        {"end of stream after spaces", pdf_of({good, {not_zlib.keys, data + "   \r", size}, good}, {{0}, {1}, {2}}),
         2},
        {"shared by two pages", pdf_of({good, not_zlib}, {{0}, {1}, {1}}), 2},
        {"second of a content array", pdf_of({good, not_zlib}, {{0}, {0}, {0, 1}}), 3},
    };
    // The same damaged file with object streams, and encrypted (no password to open it).
    fs::create_directories(job());
    put(job() / "plain.pdf", three_pages(not_zlib));
    for (const auto& [name, options] : std::vector<std::pair<const char*, std::vector<std::string>>>{
             {"object streams", {"--object-streams=generate"}},
             {"encrypted", {"--encrypt", "", "owner", "256", "--"}},
         }) {
        std::vector<std::string> argv{"qpdf", "--decode-level=none", "--compress-streams=n"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back((job() / "plain.pdf").string());
        argv.push_back((job() / "rewritten.pdf").string());
        vexa_test::run_command(argv);
        inputs.push_back({name, vexa_test::read_file(job() / "rewritten.pdf"), 2});
    }
    inputs.push_back({"encrypted, sound", {}, 0});
    {
        put(job() / "plain.pdf", three_pages(good));
        vexa_test::run_command({"qpdf", "--decode-level=none", "--encrypt", "", "owner", "256", "--",
                                (job() / "plain.pdf").string(), (job() / "rewritten.pdf").string()});
        inputs.back().pdf = vexa_test::read_file(job() / "rewritten.pdf");
    }
    const std::vector<std::pair<const char*, std::string>> steps = {
        {step_of("rotate"), "job_rotated.pdf"},
        {step_of("duplicate"), "job_duplicated.pdf"},
    };
    for (const input& in : inputs) {
        ASSERT_FALSE(in.pdf.empty()) << in.name;
        for (const auto& [step, output] : steps) {
            fs::remove_all(job());
            fs::create_directories(job());
            put(job() / "job.pdf", in.pdf);
            const auto run = replay(step, {"job.pdf"});
            if (in.damaged_page != 0) {
                EXPECT_NE(run.exit_code, 0) << in.name << ", " << output;
                EXPECT_NE(run.output.find(message_for("job.pdf", in.damaged_page)), std::string::npos)
                    << in.name << ", " << output << ": " << run.output;
                EXPECT_EQ(written_in(job(), {"job.pdf"}), std::set<std::string>{}) << in.name << ", " << output;
            } else {
                ASSERT_EQ(run.exit_code, 0) << in.name << ", " << output << ": " << run.output;
                const auto check = vexa_test::run_command({"qpdf", "--check", (job() / output).string()});
                EXPECT_EQ(check.exit_code, 0) << in.name << ", " << output << ": " << check.output;
            }
        }
    }
}

// Pages left out are not judged: the damaged page left out by select is no fault.
TEST_F(replayed_step, APageLeftOutIsNotJudged)
{
    fs::create_directories(job());
    put(job() / "damaged.pdf", three_pages(not_zlib));
    const auto run = replay("page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~1,3|back~0|last_page~0|inter_pages~1|\r\n",
                            {"damaged.pdf"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const fs::path output = job() / "damaged_Selected.pdf";
    ASSERT_TRUE(fs::exists(output)) << run.output;
    const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;
}

// A page of several streams, one of which does not decode, placed as a form: the form
// tools join such streams, decoded, and tell the damage in the same words, not qpdf's.
TEST_F(replayed_step, APageOfSeveralStreamsOneDamagedIsRefusedByAFormTool)
{
    fs::create_directories(job());
    put(job() / "several.pdf",
        pdf_of({good, {"/Filter /FlateDecode", flate("0 1 0 rg\n")}, not_zlib}, {{0}, {0}, {1, 2}}));
    for (const char* step : {step_of("scale"), step_of("split"), step_of("ups")}) {
        const auto run = replay(step, {"several.pdf"});
        EXPECT_NE(run.exit_code, 0) << run.output;
        EXPECT_NE(run.output.find(message_for("several.pdf", 3)), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("getStreamData"), std::string::npos) << run.output;
        EXPECT_EQ(written_in(job(), {"several.pdf"}), std::set<std::string>{}) << run.output;
    }
}

// Content that decodes, however it is stored, is written: the file reads back whole, and
// Flate content is copied byte for byte, a wrong check value and all. (That the bytes of
// every tool's output stay what they were is the tool outputs check's.)
TEST_F(replayed_step, ContentThatDecodesIsWrittenAsStored)
{
    std::string wrong_check = flate(drawing);
    wrong_check.back() = static_cast<char>(wrong_check.back() ^ 0x5a);
    struct encoding {
        const char* name;
        std::vector<stream_spec> streams;
        std::vector<std::vector<int>> pages;
        bool as_stored; // every tool copies the Flate data as they are
    };
    const std::vector<encoding> encodings = {
        {"no filter", {{"", drawing}}, {{0}, {0}}, false},
        {"Flate", {good}, {{0}}, true},
        {"ASCII85 and Flate",
         {{"/Filter [/ASCII85Decode /FlateDecode]", pdf_reader::ascii85_encode(flate(drawing)) + "~>"}},
         {{0}},
         false},
        {"Flate with a wrong check value", {{"/Filter /FlateDecode", wrong_check}}, {{0}}, true},
        {"Flate with a PNG predictor",
         {{"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 8 >>", flate(png_rows(drawing, 8))}},
         {{0}},
         true},
        {"Flate with a TIFF predictor",
         {{"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 8 >>", flate(tiff_rows(drawing, 8))}},
         {{0}},
         true},
        // Readers take a row of a type there is not as it is stored.
        {"Flate with PNG rows of a type there is not",
         {{"/Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 8 >>", flate(png_rows(drawing, 8, 7))}},
         {{0}},
         true},
        {"RunLength", {{"/Filter /RunLengthDecode", run_length(drawing)}}, {{0}}, false},
        // Readers take what comes before the end of the data.
        {"RunLength, its last run cut short",
         {{"/Filter /RunLengthDecode", run_length(drawing, false) + "\x20\n"}},
         {{0}},
         false},
        {"RunLength over Flate", {{"/Filter [/RunLengthDecode /FlateDecode]", run_length(flate(drawing))}}, {{0}}, false},
        {"Flate over RunLength", {{"/Filter [/FlateDecode /RunLengthDecode]", flate(run_length(drawing))}}, {{0}}, true},
        {"Flate under Flate with a PNG predictor",
         {{"/Filter [/FlateDecode /FlateDecode] /DecodeParms [<< /Predictor 12 /Columns 8 >> null]",
           flate(png_rows(flate(drawing), 8))}},
         {{0}},
         false},
        {"empty Flate stream", {{"/Filter /FlateDecode", ""}, good}, {{0}, {1}}, true},
        // Nothing to undo: readers take the bit depth as no fault.
        {"empty Flate stream under TIFF rows of three bits",
         {{"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 8 /BitsPerComponent 3 >>", ""}, good},
         {{0}, {1}},
         true},
        {"LZW without early change over Flate",
         {{"/Filter [/LZWDecode /FlateDecode] /DecodeParms [<< /EarlyChange 0 >> null]",
           vexa_test::lzw_literals(flate(drawing + vexa_test::digit_comments(25)), false)}},
         {{0}},
         false},
        // The form tools join these (the first sets a colour for the next), decoded.
        {"content array", {good, {"/Filter /FlateDecode", flate("0 1 0 rg 50 50 20 20 re f\n")}}, {{0, 1}}, false},
        {"shared stream", {good}, {{0}, {0}, {0}}, true},
    };
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"job_rotated.pdf", step_of("rotate")},
        {"job_scaled.pdf", step_of("scale")},
        {"job_duplicated.pdf", step_of("duplicate")},
    };
    for (const encoding& e : encodings) {
        for (const auto& [output_name, step] : steps) {
            fs::remove_all(job());
            fs::create_directories(job());
            put(job() / "job.pdf", pdf_of(e.streams, e.pages));
            const auto run = replay(step, {"job.pdf"});
            ASSERT_EQ(run.exit_code, 0) << e.name << ", " << output_name << ": " << run.output;
            const fs::path output = job() / output_name;
            ASSERT_TRUE(fs::exists(output)) << e.name << ": " << run.output;
            const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
            EXPECT_EQ(check.exit_code, 0) << e.name << ", " << output_name << ": " << check.output;
            const std::string bytes = vexa_test::read_file(output);
            for (const stream_spec& s : e.streams) {
                if (e.as_stored && !s.data.empty()) {
                    EXPECT_NE(bytes.find(s.data), std::string::npos) << e.name << ", " << output_name;
                }
            }
        }
    }
}

} // namespace
