#pragma once
// The body of the program's main(): start-up, the start window, the event loop, and
// the release of what must not outlive main().
#include <QApplication>
#include <functional>

namespace app {

/// Starts the program in `application`: program state, the tools, the start window;
/// runs the event loop until the program quits. `started`, when given, is called
/// once the event loop runs (a test driver acts as the user from there). Before it
/// returns, every engine the program holds is released: an engine freed by the exit
/// handlers would outlive the PDF library's own statics. Returns main()'s exit code.
int run_program(QApplication& application, const std::function<void()>& started = {});

} // namespace app
