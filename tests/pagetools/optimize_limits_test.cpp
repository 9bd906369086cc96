// OPTIMIZE PDF with no option (the document tidied, without Ghostscript) on files whose
// content decodes to far more than they hold: each is read within the decoder limits the
// program keeps everywhere, in memory that does not grow with what the content decodes to.
#include <QFile>
#include <QFileInfo>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/optimiser.h"
#include "pagetools/optimize/optimize_writer.h"
#include "page_tool_fixtures.h"

namespace {

using namespace pagetools;

// zlib data of `block` repeated `times` times, made a block at a time.
std::string deflated_repeats(const std::string& block, std::size_t times)
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    std::string out;
    char buffer[1 << 16];
    for (std::size_t k = 0; k < times; ++k) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        z.avail_in = static_cast<uInt>(block.size());
        const int flush = k + 1 == times ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    return out;
}

std::string deflated(const std::string& data)
{
    return deflated_repeats(data, 1);
}

// Two pages. Page 1's one content stream, under `filter`, is `data`; page 2 names one of
// its two fonts; each page holds both in resources of its own.
std::string two_pages(const std::string& filter, const std::string& data)
{
    const std::string fonts = "/Resources << /Font << /F1 6 0 R /F2 7 0 R >> >>";
    const std::string second = "BT /F1 12 Tf 20 100 Td (Second page) Tj ET";
    return vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 8 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R " + fonts + " >>",
        "<< /Filter " + filter + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream",
        "<< /Length " + std::to_string(second.size()) + " >>\nstream\n" + second + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R " + fonts + " >>",
    });
}

std::set<std::string> fonts_of(QPDFPageObjectHelper page)
{
    std::set<std::string> names;
    QPDFObjectHandle fonts = page.getObjectHandle().getKey("/Resources").getKey("/Font");
    if (fonts.isDictionary())
        for (const std::string& key : fonts.getKeys())
            names.insert(key);
    return names;
}

std::string raw_content(QPDFPageObjectHelper page)
{
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    if (contents.isArray() && contents.getArrayNItems() == 1)
        contents = contents.getArrayItem(0);
    if (!contents.isStream())
        return {};
    const auto data = contents.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

class OptimizeLimits : public pagetools_test::page_tool_test {};

// What a run of optimize_pages in a process of its own did.
struct child_run {
    bool ended = false;          // by itself, within the wait
    bool ok = false;             // the run's result
    std::string told;            // its warnings, then its error
    long peak_kb = 0;            // its peak memory
    std::set<std::string> left;  // the optimiser's scratch files left in its temporary folder
};

// optimize_pages over `input` with `s`, in a child whose temporary folder is `scratch`; a
// child still at work after `most` is killed (a run that never ends fails the test, not the
// suite). `scale` shrinks every time limit.
child_run optimise_in_child(const QString& input, const optimize_settings& s, const std::filesystem::path& scratch,
                            double scale = 1.0, std::chrono::seconds most = std::chrono::seconds(240))
{
    child_run run;
    std::filesystem::create_directories(scratch);
    const std::string notes = (scratch.parent_path() / (scratch.filename().string() + ".notes")).string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TMPDIR", scratch.c_str(), 1);
        engine::optimiser_time_scale = scale;
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        std::ofstream(notes) << r.warnings.join("\n").toStdString() << "\n" << r.error.toStdString();
        ::_exit(r.ok ? 0 : 1);
    }
    EXPECT_GT(child, 0);
    if (child <= 0)
        return run;
    int status = 0;
    rusage used{};
    const auto until = std::chrono::steady_clock::now() + most;
    pid_t waited = 0;
    while ((waited = ::wait4(child, &status, WNOHANG, &used)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waited == 0) {
        ::kill(child, SIGKILL);
        ::wait4(child, &status, 0, &used);
    }
    run.ended = waited == child && WIFEXITED(status);
    run.ok = run.ended && WEXITSTATUS(status) == 0;
    run.peak_kb = used.ru_maxrss;
    run.told = vexa_test::read_file(notes);
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
        if (entry.path().filename().string().find(std::string(engine::scratch_prefix)) != std::string::npos)
            run.left.insert(entry.path().filename().string());
    return run;
}

// A 5 KB file whose content is Flate inside Flate (805 MB of "0 0 m" decoded) and a 1 MB
// file of 1 GiB of zeros: each is optimised with no option in a process of its own, which
// stays far below what the content decodes to. The page whose content is too large to read
// keeps its content as stored and both its fonts, and the run says so; the other page loses
// the font it does not name.
TEST_F(OptimizeLimits, DecompressionBombsAreTidiedWithinTheDecoderLimits)
{
    struct bomb {
        const char* name;
        std::string filter;
        std::string data;
    };
    std::string moves;
    for (int k = 0; k < 100000; ++k)
        moves += "0 0 m\n";
    const bomb bombs[] = {
        {"nested", "[/FlateDecode /FlateDecode]", deflated(deflated_repeats(moves, 1342))},
        {"zeros", "/FlateDecode", deflated_repeats(std::string(std::size_t{1} << 20, '\0'), 1024)},
    };
    for (const bomb& b : bombs) {
        SCOPED_TRACE(b.name);
        const QString input = path(QString::fromLatin1(b.name) + ".pdf");
        {
            std::ofstream out(input.toStdString(), std::ios::binary);
            out << two_pages(b.filter, b.data);
        }
        EXPECT_LT(QFileInfo(input).size(), 1100 * 1024);
        const std::string notes = path(QString::fromLatin1(b.name) + ".notes").toStdString();
        const pid_t child = ::fork();
        if (child == 0) {
            const auto r = optimize_pages({}, core::shared_pdf_engine(), input, {}, {input});
            std::ofstream(notes) << r.warnings.join("\n").toStdString() << "\n" << r.error.toStdString();
            ::_exit(r.ok ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        rusage used{};
        ASSERT_EQ(::wait4(child, &status, 0, &used), child);
        const std::string told = vexa_test::read_file(notes);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << told;
        // Kilobytes: well under the 805 MB or 1 GiB the content decodes to.
        EXPECT_LT(used.ru_maxrss, 700L * 1024) << "peak memory";
        EXPECT_NE(told.find("Page 1: its content decodes to more than the 64 MiB a stream that is read to find "
                            "what it uses, so every font and image its resources hold is kept."),
                  std::string::npos)
            << told;

        const QString output = path(QString::fromLatin1(b.name) + "_Optimized.pdf");
        QPDF pdf;
        pdf.processFile(output.toStdString().c_str());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(fonts_of(pages[0]), (std::set<std::string>{"/F1", "/F2"}));
        EXPECT_TRUE(raw_content(pages[0]) == b.data) << "the content is written as stored";
        EXPECT_EQ(fonts_of(pages[1]), (std::set<std::string>{"/F1"}));
    }
}

// Grey reads the content it makes grey within the same limits: a page in a spot colour
// whose content is Flate inside Flate (805 MB of "0 0 m" decoded) is made grey in a
// process that stays far below that (Ghostscript, given almost no time, stops at once).
TEST_F(OptimizeLimits, GreyReadsTheContentWithinTheDecoderLimits)
{
    std::string moves = "/CS1 cs 1 scn\n";
    for (int k = 0; k < 100000; ++k)
        moves += "0 0 m\n";
    const std::string data = deflated(deflated_repeats(moves, 1342));
    const QString input = path("spot_bomb.pdf");
    {
        std::ofstream out(input.toStdString(), std::ios::binary);
        out << vexa_test::classic_pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /ColorSpace << /CS1 "
            "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >> "
            ">> >>",
            "<< /Filter [/FlateDecode /FlateDecode] /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                "\nendstream",
        });
    }
    const pid_t child = ::fork();
    if (child == 0) {
        engine::optimiser_time_scale = 0.001;
        optimize_settings s;
        s.convert_gray = true;
        const auto r = optimize_pages(s, core::shared_pdf_engine(), input, {}, {input});
        ::_exit(r.ok || !r.error.isEmpty() ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    rusage used{};
    ASSERT_EQ(::wait4(child, &status, 0, &used), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(used.ru_maxrss, 700L * 1024) << "peak memory, in kilobytes";
}

// A form field whose /Parent is itself: grey climbs the field's parents for their colours
// and stops at one it has met, and the run ends, written, with nothing left behind.
TEST_F(OptimizeLimits, GreyOfAFieldThatIsItsOwnParentEnds)
{
    const std::string content = "0 0 1 rg 10 10 100 100 re f";
    const QString input = path("own_parent.pdf");
    {
        std::ofstream out(input.toStdString(), std::ios::binary);
        out << vexa_test::classic_pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [20 20 80 40] /DA (/Helv 10 Tf 1 0 0 rg) "
            "/Parent 5 0 R >>",
        });
    }
    optimize_settings s;
    s.convert_gray = true;
    const child_run run = optimise_in_child(input, s, path("own_parent_scratch").toStdString(), 1.0,
                                            std::chrono::seconds(120));
    ASSERT_TRUE(run.ended) << "the run did not end";
    EXPECT_TRUE(run.ok) << run.told;
    EXPECT_TRUE(run.left.empty()) << *run.left.begin();
    QPDF pdf;
    pdf.processFile(path("own_parent_Optimized.pdf").toStdString().c_str());
    ASSERT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().size(), 1u);
}

// A page whose content decodes to more than the 64 MiB a stream may (200 MiB of zeros in a
// 200 KB file) is not given to Ghostscript on any path: it is kept as the input has it,
// as stored, and told, and the run stays far below what the content decodes to.
TEST_F(OptimizeLimits, ContentBeyondTheStreamLimitIsKeptAsItIsOnEveryPath)
{
    const std::string zeros = deflated_repeats(std::string(std::size_t{1} << 20, '\0'), 200);
    const QString input = path("zeros.pdf");
    {
        std::ofstream out(input.toStdString(), std::ios::binary);
        out << two_pages("/FlateDecode", zeros);
    }
    struct option_case {
        const char* name;
        bool grey, outlines, low_res;
    };
    for (const option_case& c : {option_case{"grey", true, false, false}, option_case{"outlines", false, true, false},
                                 option_case{"low_res", false, false, true}}) {
        SCOPED_TRACE(c.name);
        optimize_settings s;
        s.convert_gray = c.grey;
        s.text_outline = c.outlines;
        s.low_res = c.low_res;
        if (c.low_res) {
            s.image_res = 72;
            s.jpeg_quality = 80;
        }
        const child_run run = optimise_in_child(input, s, path(QStringLiteral("scratch_") + c.name).toStdString());
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(run.ok) << run.told;
        EXPECT_NE(run.told.find("Page 1 is kept as the input has it: its content decodes to more than can be read "
                                "(64 MiB a stream, "),
                  std::string::npos)
            << run.told;
        EXPECT_LT(run.peak_kb, 700L * 1024) << "peak memory, in kilobytes";
        EXPECT_TRUE(run.left.empty());
        QPDF pdf;
        pdf.processFile(path("zeros_Optimized.pdf").toStdString().c_str());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_TRUE(raw_content(pages[0]) == zeros) << "the content is written as stored";
    }
}

// A small file whose page tree lists one page 400 times: each of Ghostscript's passes (the
// rewrite, the prints of the pages before and after) would fit in the time the file is
// given, all of them do not; the run as a whole is stopped at that time and says so.
TEST_F(OptimizeLimits, TheWholeRunIsBoundByTheTimeTheFileIsGiven)
{
    const std::string content = "0 0 1 rg 10 10 100 100 re f";
    std::string kids;
    for (int k = 0; k < 400; ++k)
        kids += "3 0 R ";
    const QString input = path("listed.pdf");
    {
        std::ofstream out(input.toStdString(), std::ios::binary);
        out << vexa_test::classic_pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [" + kids + "] /Count 400 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        });
    }
    // Grey alone is the program's own work and needs no Ghostscript pass: a lower
    // resolution is asked for.
    optimize_settings s;
    s.low_res = true;
    s.image_res = 72;
    s.jpeg_quality = 80;
    // 60 s and no more than a second for every 10 KB of the file: about 3 s.
    const child_run run = optimise_in_child(input, s, path("listed_scratch").toStdString(), 0.05);
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.told.find("did not finish within 3 seconds and was stopped (the time for the whole run)"), std::string::npos) << run.told;
    EXPECT_TRUE(run.left.empty());
    EXPECT_FALSE(QFileInfo::exists(path("listed_Optimized.pdf")));
}

} // namespace
