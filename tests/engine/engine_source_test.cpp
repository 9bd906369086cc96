// How the engine reads files and writes numbers must not change what qpdf makes of them:
// its own file source reads as qpdf's file input does, sound or damaged, and its real
// numbers are written as qpdf writes them.
#include "engine/bounded_open.h"
#include "engine/engine_state.h"

#include <gtest/gtest.h>

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_support.h"

namespace {

using vexa_test::pdf_damage;

void write(const std::filesystem::path& file, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before a caller opens it.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Every object as qpdf reads it from the file: its text, and a stream's raw data.
std::vector<std::string> objects_of(QPDF& pdf)
{
    std::vector<std::string> out;
    // The trailer is not among the objects getAllObjects returns, so it is added by itself.
    out.push_back(pdf.getTrailer().unparseResolved());
    for (QPDFObjectHandle& obj : pdf.getAllObjects()) {
        // The object number leads the text, so the same value found under another number counts as
        // a difference.
        std::string text = obj.getObjGen().unparse(' ') + " " + obj.unparseResolved();
        if (obj.isStream()) {
            // Raw data is taken without running the stream's filters, and appended by length
            // because it may hold NUL bytes.
            auto raw = obj.getRawStreamData();
            text.append(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        }
        out.push_back(std::move(text));
    }
    return out;
}

// What one read gave. `opened` is set last, so it is true only when the pages and the objects were
// both read; a read that fails between the two leaves a page count and no objects.
struct read_result {
    bool opened = false;
    std::size_t pages = 0;
    std::size_t warnings = 0;
    std::vector<std::string> objects;
};

// Reads the whole file through `source` with a QPDF of its own. The read moves the source's
// position, so callers pass a new source each time. Suppressed warnings are not printed but are
// still collected.
read_result read_with(const std::shared_ptr<InputSource>& source, bool recover)
{
    read_result r;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(recover);
    try {
        pdf.processInputSource(source);
        r.pages = pdf.getAllPages().size();
        r.objects = objects_of(pdf);
        r.opened = true;
    } catch (const std::exception&) {
    }
    // Counted outside the try, so a file that could not be opened is compared by its warnings too.
    r.warnings = pdf.getWarnings().size();
    return r;
}

struct source_case {
    const char* name;
    std::string bytes;
};

// gtest finds this by its argument type and shows the name for a failing case.
void PrintTo(const source_case& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<source_case> source_cases()
{
    // Pages of many short lines make files of several of the source's blocks, so objects,
    // lines and streams lie across block edges; the damaged ones are read line by line
    // by qpdf's repair.
    return {
        {"sound", vexa_test::lined_pdf(40, 400, pdf_damage::none)},
        {"startxref points nowhere", vexa_test::lined_pdf(40, 400, pdf_damage::startxref)},
        {"object offsets off", vexa_test::lined_pdf(40, 400, pdf_damage::object_offsets)},
        {"lines ending in CR", [] {
             // One byte replaces one byte, so the length and every offset stay as lined_pdf left
             // them and only the line ends differ.
             std::string s = vexa_test::lined_pdf(30, 300, pdf_damage::object_offsets);
             for (char& c : s)
                 if (c == '\n')
                     c = '\r';
             return s;
         }()},
        {"cut short", vexa_test::lined_pdf(30, 300, pdf_damage::none).substr(0, 150000)},
        {"not a PDF", std::string(200000, 'x')},
    };
}

class EngineFileSource : public ::testing::TestWithParam<source_case> {};

TEST_P(EngineFileSource, QpdfReadsItAsItReadsTheFileItself)
{
    vexa_test::temp_dir dir;
    const auto file = dir / "in.pdf";
    write(file, GetParam().bytes);
    // That is 131,072 bytes; the shortest case, cut at 150,000, still reaches into a third block
    // of 64 KiB.
    ASSERT_GT(GetParam().bytes.size(), 2 * 64 * 1024u); // several of the source's blocks
    // The comparison below also passes when both sources fail alike, so the sound file is first
    // shown to open without recovery.
    if (std::string_view(GetParam().name) == "sound")
        ASSERT_TRUE(read_with(engine::detail::file_source(file), false).opened);
    for (const bool recover : {false, true}) {
        SCOPED_TRACE(recover ? "recovery on" : "recovery off");
        const read_result ours = read_with(engine::detail::file_source(file), recover);
        const read_result theirs = read_with(std::make_shared<FileInputSource>(file.string().c_str()), recover);
        EXPECT_EQ(ours.opened, theirs.opened);
        EXPECT_EQ(ours.pages, theirs.pages);
        EXPECT_EQ(ours.warnings, theirs.warnings);
        // Compared as a bool, since EXPECT_EQ would print both lists, stream data included, on a
        // difference.
        EXPECT_TRUE(ours.objects == theirs.objects);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EngineFileSource, ::testing::ValuesIn(source_cases()),
                         [](const auto& info) {
                             // gtest takes only letters, digits and underscores in a test's name:
                             // "not a PDF" becomes "not_a_PDF". Names must still differ after
                             // this.
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The same calls on both sources give the same answers: reads of every length, seeks from
// each origin (past the end too), ends of lines and characters put back.
TEST(EngineFileSourceCalls, AnswerAsTheFileInputDoes)
{
    vexa_test::temp_dir dir;
    const auto file = dir / "lines.bin";
    // A fixed seed makes a failing step repeatable. The generator that builds the file also picks
    // the calls, so a change to the one changes the other.
    std::mt19937 random(7);
    std::string bytes;
    const char pieces[] = {'a', 'b', '\r', '\n', ' ', '%'};
    // About one piece in fifty is a run of 70,000 bytes without a line end, longer than 64 KiB, so
    // a search for the next line end has to cross a block edge.
    while (bytes.size() < 300000)
        bytes += random() % 50 == 0 ? std::string(70000, 'z') : std::string(1, pieces[random() % 6]);
    write(file, bytes);
    const auto ours = engine::detail::file_source(file);
    FileInputSource theirs(file.string().c_str());
    const auto size = static_cast<qpdf_offset_t>(bytes.size());
    for (int step = 0; step < 20000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (random() % 5) {
        case 0: {
            // Up to 99 bytes past the end.
            const qpdf_offset_t to = static_cast<qpdf_offset_t>(random() % (bytes.size() + 100));
            ours->seek(to, SEEK_SET);
            theirs.seek(to, SEEK_SET);
            break;
        }
        case 1: {
            // From 0 to 1,999 bytes before the end. The cast comes before the minus because the
            // random value is unsigned.
            const qpdf_offset_t back = -static_cast<qpdf_offset_t>(random() % 2000);
            ours->seek(back, SEEK_END);
            theirs.seek(back, SEEK_END);
            break;
        }
        case 2: {
            // One read in four may be as long as 149,999 bytes, over two blocks; the rest stay
            // under 200, and a length of 0 can occur.
            const std::size_t length = random() % 4 == 0 ? random() % 150000 : random() % 200;
            std::string a(length, '\0'), b(length, '\0');
            const std::size_t na = ours->read(a.data(), length);
            const std::size_t nb = theirs.read(b.data(), length);
            ASSERT_EQ(na, nb);
            ASSERT_EQ(a.substr(0, na), b.substr(0, nb));
            break;
        }
        case 3:
            ASSERT_EQ(ours->findAndSkipNextEOL(), theirs.findAndSkipNextEOL());
            break;
        case 4: {
            char a = 0, b = 0;
            // Skipped at or past the end, where there is no character to put back. A byte read
            // from `ours` alone shows as a difference in position after the switch.
            if (ours->tell() < size && ours->read(&a, 1) == 1 && theirs.read(&b, 1) == 1) {
                ASSERT_EQ(a, b);
                ours->unreadCh(a);
                theirs.unreadCh(b);
            }
            break;
        }
        }
        // Checked after every step, so both sources start the next one from the same place. qpdf
        // names the last offset in its messages.
        ASSERT_EQ(ours->tell(), theirs.tell());
        ASSERT_EQ(ours->getLastOffset(), theirs.getLastOffset());
    }
}

TEST(EngineRealNumbers, AreWrittenAsQpdfWritesThem)
{
    // Edge cases beside common page sizes. qpdf writes six decimals by default: -4e-7 rounds to
    // zero, and 0.0078125, exactly 1/128, is a true tie at the sixth place. 1e300 needs 301 digits
    // before the point.
    std::vector<double> values = {0,     -0.0,    1,          -1,        0.5,        595.28,     841.89,
                                  297.64, 1190.55, 0.0078125, -0.0078125, 1e-7,      -4e-7,      5e-7,
                                  1e20,  -1e300,  1e300,      1e-300,    123456.789, 2.5e-6,     14400,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::nan("")};
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> points(-20000, 20000);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(points(random));
        values.push_back(std::round(points(random) * 100) / 100);
        // Whole numbers divided by powers of two up to 2^39 are held exactly, which brings up more
        // such ties.
        values.push_back(std::ldexp(static_cast<double>(random() % 100000), -static_cast<int>(random() % 40)));
    }
    // The texts are compared, not the values, so NaN, which never equals itself, can be checked as
    // well.
    for (const double v : values)
        ASSERT_EQ(engine::detail::real(v).unparse(), QPDFObjectHandle::newReal(v).unparse()) << v;
}

} // namespace
