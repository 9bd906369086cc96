#pragma once
// The words of a PDF page with their boxes, as pdftotext -bbox reads them: points, y from
// the page's top.
#include "common/test_support.h"

#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace vexa_test {

struct word_box {
    QString text;
    double x_min, y_min, x_max, y_max;
};

inline std::vector<word_box> pdf_words(const std::filesystem::path& pdf, int page)
{
    const std::string p = std::to_string(page);
    const QString html = QString::fromStdString(
        run_command({"pdftotext", "-bbox", "-f", p, "-l", p, pdf.string(), "-"}).output);
    static const QRegularExpression word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<word_box> out;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        out.push_back({w.captured(5), w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                       w.captured(4).toDouble()});
    }
    return out;
}

} // namespace vexa_test
