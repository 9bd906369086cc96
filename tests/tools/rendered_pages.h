#pragma once
// Every page of a PDF rendered with pdftoppm at 50 dpi, the pages' pixels one after the
// other: two outputs that draw the same give the same text. Empty when it fails.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <string>

#include "common/test_support.h"

namespace tools_test {

inline std::string render(const QString& pdf, const QString& prefix)
{
    const auto r = vexa_test::run_command({"pdftoppm", "-r", "50", pdf.toStdString(), prefix.toStdString()});
    if (r.exit_code != 0)
        return {};
    std::string all;
    QDir dir(QFileInfo(prefix).path());
    for (const QString& name : dir.entryList({QFileInfo(prefix).fileName() + "*.ppm"}, QDir::Files, QDir::Name))
        all += vexa_test::read_file((dir.filePath(name)).toStdString());
    return all;
}

} // namespace tools_test
