#pragma once
// The message handler of the test programs: the offscreen platform reports features
// it lacks, and those are not faults; everything else goes to standard error.
#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace vexa_test {

inline void quiet_offscreen_messages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (text.contains("propagateSizeHints") || text.contains("XDG_RUNTIME_DIR") ||
        text.contains("This plugin does not support"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace vexa_test
