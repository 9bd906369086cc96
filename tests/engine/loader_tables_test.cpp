#include "common/test_support.h"
#include "engine/loader_tables.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "media_test_fixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

// This program is linked with Qt's Gui library for its own use; here it is named as a library
// a program names among its needed ones only to order the loader's symbol search.
extern "C" const char vexa_search_order_libraries[] = "libQt6Gui.so.6\0";

namespace {

/// KiB of a library's code resident: the Rss of its executable mapping in /proc/self/smaps
/// (`library` is its name as loaded, the file's name or the start of it).
long resident_code_kib(const std::string& library)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool code = false;
    long kib = 0;
    while (std::getline(smaps, line)) {
        const std::size_t space = line.find(' ');
        const bool head = space != std::string::npos && line.find('-') < space;
        if (head)
            code = line.find(" r-xp ") != std::string::npos && line.find("/" + library) != std::string::npos;
        else if (code && line.rfind("Rss:", 0) == 0)
            kib += std::stol(line.substr(4));
    }
    return kib;
}

/// The process's resident set in KiB (Rss of /proc/self/smaps_rollup).
long resident_kib()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    return -1;
}

// The exit code of a child whose system refused what the test needs.
constexpr int refused = 100;

// Written data of the program and of a library, set before the tables are let go of.
int written_here = 0;

QImage test_picture()
{
    QImage picture(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 5, (x * y) % 256, 255));
    return picture;
}

/// Writes and reads back an icon, through a Qt plug-in opened only now (the dynamic
/// loader then reads the loaded libraries' symbol tables again): true when the pixels
/// come back as they were.
bool icon_round_trip()
{
    const QImage picture = test_picture();
    QBuffer icon;
    icon.open(QIODevice::WriteOnly);
    if (!QImageWriter(&icon, "ico").write(picture))
        return false;
    QImage back;
    return back.loadFromData(icon.data(), "ico") &&
           back.convertToFormat(QImage::Format_ARGB32) == picture;
}

/// Work through code of the program, the C++ library, Qt and a Qt plug-in (the JPEG
/// writer).
std::string work()
{
    std::vector<int> numbers(5000);
    std::iota(numbers.begin(), numbers.end(), 1);
    std::reverse(numbers.begin(), numbers.end());
    std::sort(numbers.begin(), numbers.end());
    QString text;
    for (int n : numbers)
        if (n % 97 == 0)
            text += QString::number(n) + ",";
    text.replace(QRegularExpression("(\\d+)7,"), "<\\1>");
    const QImage picture = test_picture();
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    QImageWriter writer(&jpeg, "jpeg");
    writer.setQuality(80);
    const bool written = writer.write(picture);
    return text.toStdString() + (written ? " jpeg " : " no jpeg ") +
           QCryptographicHash::hash(jpeg.data(), QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(loader_tables, the_resident_set_shrinks_and_every_later_use_works_as_before)
{
    written_here = 41;
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("tables test");
    const std::string before = work();
    const long resident_before = resident_kib();
    ASSERT_GT(resident_before, 0);

    EXPECT_GT(engine::release_loader_tables(), 0);
    const long resident_after = resident_kib();
    // The libraries' symbol and relocation tables are several MiB in a process with Qt.
    EXPECT_LT(resident_after, resident_before - 1024) << resident_before << " KiB before";

    ++written_here;
    EXPECT_EQ(written_here, 42);
    EXPECT_EQ(QCoreApplication::applicationName(), "tables test");
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(work(), before);
    EXPECT_TRUE(icon_round_trip());
    // Again, after the work has read back what it uses.
    EXPECT_GT(engine::release_loader_tables(), 0);
    EXPECT_EQ(work(), before);
}

TEST(loader_tables, the_start_up_code_goes_too_and_every_later_use_works_as_before)
{
    written_here = 7;
    const std::string before = work();
    EXPECT_GT(engine::release_start_up_code(), 0);
    EXPECT_EQ(written_here, 7);
    EXPECT_EQ(work(), before);
    EXPECT_TRUE(icon_round_trip());
    EXPECT_GT(engine::release_start_up_code(), 0);
    EXPECT_EQ(work(), before);
}

// A library named among the program's needed ones only for the order of the symbol search
// lets go of its code at the end of the start-up, as one that only its libraries bring; one
// the program is linked with for its own use keeps its code.
TEST(loader_tables, a_library_named_only_to_order_the_symbol_search_lets_go_of_its_code)
{
    const std::string before = work();
    const long gui_before = resident_code_kib("libQt6Gui.so.6");
    const long core_before = resident_code_kib("libQt6Core.so.6");
    ASSERT_GT(gui_before, 0);
    ASSERT_GT(core_before, 0);
    EXPECT_GT(engine::release_start_up_code(), 0);
    EXPECT_LT(resident_code_kib("libQt6Gui.so.6"), gui_before / 2) << gui_before << " KiB before";
    EXPECT_GE(resident_code_kib("libQt6Core.so.6"), core_before) << core_before << " KiB before";
    EXPECT_EQ(work(), before);
}

/// Runs `body` in a child process that `prepare` has set up and returns its exit code
/// (0 when it held); `prepare` returns false where the system refuses what it asks for.
int in_child(const std::function<bool()>& prepare, const std::function<bool()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(!prepare() ? refused : body() ? 0 : 1);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Where the system takes no list of stretches to advise on (process_madvise refused, as
// before Linux 6.13), the stretches are let go of one by one, with the same result.
TEST(loader_tables, where_the_system_takes_no_list_the_pages_go_one_by_one)
{
    const auto without_lists = [] {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_process_madvise, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    };
    const int code = in_child(without_lists, [] {
        const std::string before = work();
        const long gui_before = resident_code_kib("libQt6Gui.so.6");
        const bool released = engine::release_start_up_code() > 0;
        const bool gone = resident_code_kib("libQt6Gui.so.6") < gui_before / 2;
        return released && gone && work() == before;
    });
    if (code == refused)
        GTEST_SKIP() << "this system refuses a system-call filter";
    EXPECT_EQ(code, 0);
}

TEST(loader_tables, nothing_is_let_go_of_while_a_tracer_is_attached)
{
    // The child is traced by this process, as by a debugger.
    const int code = in_child([] { return ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0; },
                              [] { return engine::release_loader_tables() == 0 && engine::release_start_up_code() == 0; });
    if (code == refused)
        GTEST_SKIP() << "this system refuses to trace a child";
    EXPECT_EQ(code, 0);
}

// The engine's modules (the renderer, the picture library) opened only after the tables
// have been let go of: the loader resolves their references against the tables it reads
// back, each opening lets go of them again, and a module opened after another (and the
// first used again) works as one opened at the start.
TEST(loader_tables, modules_opened_after_the_tables_are_let_go_of_work)
{
    EXPECT_GT(engine::release_loader_tables(), 0);
    const std::string pdf = media_test::make_pdf({{200, 100, media_test::colour_page_content()}});
    const auto render = [&pdf] {
        engine::page_renderer renderer;
        EXPECT_TRUE(renderer.open_memory(pdf)) << renderer.last_error();
        const auto page = renderer.render(1, 72, engine::pixel_format::rgb);
        EXPECT_TRUE(page.has_value()) << renderer.last_error();
        return page ? std::vector<std::uint8_t>(page->pixels) : std::vector<std::uint8_t>{};
    };
    const std::vector<std::uint8_t> first = render();
    ASSERT_EQ(first.size(), 200u * 100u * 3u);
    // Left half red, upper right blue.
    EXPECT_EQ((std::vector<int>{first[(50 * 200 + 50) * 3], first[(50 * 200 + 50) * 3 + 1], first[(50 * 200 + 50) * 3 + 2]}),
              (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(first[(25 * 200 + 150) * 3 + 2], 255);

    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(test_picture().save(&png, "PNG"));
    engine::picture picture;
    ASSERT_TRUE(picture.read_memory(std::string_view(png.data().constData(), static_cast<std::size_t>(png.size()))))
        << picture.last_error();
    const auto pixels = picture.pixels();
    ASSERT_TRUE(pixels.has_value());
    ASSERT_EQ(pixels->width, 64);
    ASSERT_EQ(pixels->height, 48);
    const QImage expected = test_picture();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{17, 29}}) {
        const std::uint8_t* p = pixels->at(x, y);
        const QRgb want = expected.pixel(x, y);
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{qRed(want), qGreen(want), qBlue(want)}));
    }
    EXPECT_EQ(render(), first);
}

// Once a document's fonts are embedded, the subsetter's code is let go of; the next
// document's text is embedded as the first one's was (its code read back from the file).
TEST(loader_tables, the_subsetters_code_goes_once_a_documents_fonts_are_embedded)
{
    vexa_test::temp_dir dir;
    const auto write = [&](const std::string& name) {
        engine::pdf_engine pdf;
        EXPECT_TRUE(pdf.create_document(dir / name));
        pdf.append_page();
        EXPECT_GE(pdf.set_font("DejaVu Sans", 0, 12), 0) << pdf.last_error();
        pdf.write_text(20, 20, "Subset, let go of, subset again");
        EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
        return dir / name;
    };
    const auto first = write("first.pdf");
    EXPECT_EQ(resident_code_kib("libharfbuzz-subset.so"), 0);
    QPDF q;
    q.processFile(first.string().c_str());
    int embedded = 0;
    for (QPDFObjectHandle obj : q.getAllObjects())
        if (obj.isDictionary() && obj.hasKey("/FontFile2") && obj.getKey("/FontFile2").isStream())
            embedded += obj.getKey("/FontFile2").getRawStreamData()->getSize() > 0 ? 1 : 0;
    EXPECT_EQ(embedded, 1);
    const auto second = write("second.pdf");
    EXPECT_EQ(vexa_test::read_pdf_without_id(second), vexa_test::read_pdf_without_id(first));
    EXPECT_EQ(resident_code_kib("libharfbuzz-subset.so"), 0);
}

} // namespace
