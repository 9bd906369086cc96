// The one main of every test program: creates the single QApplication that
// window tests need (gtest_main has none), on the offscreen platform unless the
// caller chose another, and saves screenshots of open windows when asked.
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "common/offscreen_messages.h"
#include "common/screenshots.h"

#if defined(__SANITIZE_ADDRESS__)
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

// GCC's sanitizer runtime (up to GCC 13) takes a dynamic TLS block that happens to start 16
// bytes into a page for one with a header of glibc before 2.25 and reads a bogus range
// from it, and the leak check's tracer then dies at exit ("Tracer caught signal 11") in
// whichever test program the layout of the moment leaves such a block: turning its
// __tls_get_addr interception off avoids it. ASAN_OPTIONS still overrides it.
extern "C" __attribute__((no_sanitize("address", "undefined"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// Leak checks in sanitizer builds use the suppressions kept in .ci/lsan.supp (leaks of
// third-party libraries only), found beside this source file, so a plain ctest run checks
// leaks as build.sh does. LSAN_OPTIONS still overrides it. This runs before main and
// before the sanitizers are ready, so it is not instrumented and only copies characters.
extern "C" __attribute__((no_sanitize("address", "undefined"))) const char* __lsan_default_options()
{
    static char options[4096];
    static const char prefix[] = "suppressions=";
    static const char here[] = "tests/common/test_main.cpp";
    static const char list[] = ".ci/lsan.supp";
    const char* source = __FILE__;
    size_t length = 0;
    while (source[length] != '\0')
        ++length;
    const size_t here_length = sizeof here - 1;
    if (source[0] != '/' || length < here_length)
        return "";
    const size_t root = length - here_length;
    for (size_t i = 0; i < here_length; ++i)
        if (source[root + i] != here[i])
            return "";
    if (sizeof prefix - 1 + root + sizeof list > sizeof options)
        return "";
    size_t at = 0;
    for (size_t i = 0; i + 1 < sizeof prefix; ++i)
        options[at++] = prefix[i];
    const size_t path = at;
    for (size_t i = 0; i < root; ++i)
        options[at++] = source[i];
    for (size_t i = 0; i < sizeof list; ++i)
        options[at++] = list[i]; // ends with the list's terminating zero
    // A path with a separator the option parser splits on, or a missing list, leaves
    // the defaults alone.
    for (size_t i = path; options[i] != '\0'; ++i)
        if (options[i] == ':' || options[i] == ' ' || options[i] == '"' || options[i] == '\'')
            return "";
    if (access(options + path, R_OK) != 0)
        return "";
    return options;
}

namespace {

// Whether a thread of Qt's global pool is still among this process's threads.
bool pool_thread_alive()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "Thread (pooled)")
            return true;
    }
    return false;
}

// Qt's raster painter fills large areas on the application's global thread pool. The
// application object ends the pool's threads as it goes, but each thread it has waited for
// is still ending for a moment after, and the leak check at exit, run in that moment under
// load, reported the thread's own data as a leak of Qt's. The test program therefore
// returns only once those threads are gone (or after ten seconds).
void wait_for_pool_threads_to_end()
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pool_thread_alive() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace
#endif

// The program's shared engines, when this test program has them (the program state is
// linked in): released as the program itself releases them when it ends. Without it, what
// a shared engine let go of in the last moments of the run may be freed on the engine's
// releaser thread while the PDF library's own statics are being destroyed.
namespace core {
[[gnu::weak]] void release_engines();
} // namespace core

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(vexa_test::quiet_offscreen_messages);
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName("Vexa PDF PRO");
        ::testing::InitGoogleTest(&argc, argv);
        vexa_test::install_screenshot_listener();
        result = RUN_ALL_TESTS();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (core::release_engines != nullptr)
            core::release_engines();
    }
#if defined(__SANITIZE_ADDRESS__)
    wait_for_pool_threads_to_end();
#endif
    return result;
}
