/*
 * Turns the window's texts into what a run needs before it starts and says when it ends: card
 * rotations, start checks, file names and the closing message. Apart from add_konstant, which
 * fills a job, the functions change nothing and work from their arguments alone. run_file_names
 * takes its first output from output_file, so a name announced that way follows the same rule as
 * the later files of a split run.
 */
#include "variable_data/run_job.h"

#include "variable_data/text_number.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace vd {

void run_job::add_konstant(const QString& name, const QString& value)
{
    // The test has to come before the insert, after which the name would be found. Adding A=1,
    // B=2, A=3 leaves the names A, B and the value 3 for A.
    if (!konstant.contains(name))
        konstant_names << name;
    konstant.insert(name, value);
}

QList<std::int64_t> card_orientations(bool layout, const QString& cols, const QString& rows, const QStringList& angles)
{
    if (!layout)
        return {0};
    QList<std::int64_t> out;
    if (angles.isEmpty()) {
        // One 0 per whole number i = 1, 2, ... not above columns x rows.
        const double cards = std::min(number_value(cols) * number_value(rows), static_cast<double>(max_count));
        // The product is compared unrounded: 2.5 x 2 gives five zeros, 1.5 x 3 = 4.5 gives four,
        // and 0 or less gives none.
        for (std::int64_t i = 1; static_cast<double>(i) <= cards; ++i)
            out << 0;
        return out;
    }
    for (const QString& a : angles)
        out << whole_number(a);
    return out;
}

QString start_check(bool layout, qsizetype orientation_rows, const QString& cols, const QString& rows,
                    const QString& qty_per_file, const QString& pg_set)
{
    // An empty orientation list passes, since card_orientations fills one to fit the grid.
    if (layout && orientation_rows > 0 &&
        static_cast<double>(orientation_rows) != number_value(cols) * number_value(rows))
        return QStringLiteral("Imporper Orientation details");
    // n is the cards of one set over all its pages: 2 x 5 x 10 = 100, so 250 per file leaves 50
    // and is refused, while 300 passes. A product that truncates to 0 must not reach the division.
    if (number_value(qty_per_file) > 0 && number_value(pg_set) > 0) {
        const std::int64_t n = whole_number(number_value(cols) * number_value(rows) * number_value(pg_set));
        const std::int64_t q = whole_number(qty_per_file);
        if (n != 0 && q % n > 0)
            return QStringLiteral("Quantity per file is not an exact multiple of Quantity per set.");
    }
    return {};
}

// The input's name without its last extension.
static QString base_name(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

QString output_file(const run_job& job, bool numbered, std::int64_t file_no)
{
    const QString ending = numbered ? QStringLiteral("_variable_") + QString::number(file_no) + QStringLiteral(".pdf")
                                    : QStringLiteral("_variable.pdf");
    const QString back_suffix = job.m_reverse ? QStringLiteral("_Back") : QString();
    if (job.data_file.isEmpty())
        return QFileInfo(job.input_file).dir().filePath(base_name(job.input_file) + back_suffix + ending);
    // Template card.pdf with names.csv, reversed, file 2: card_names_Back_variable_2.pdf, in the
    // data file's folder.
    return QFileInfo(job.data_file)
        .dir()
        .filePath(base_name(job.input_file) + u'_' + base_name(job.data_file) + back_suffix + ending);
}

run_files run_file_names(const run_job& job)
{
    run_files f;
    // A negative quantity per file never splits but is still numbered.
    f.first_output = output_file(job, whole_number(job.m_qty_per_file) != 0, 1);
    f.error_log = QFileInfo(job.input_file).dir().filePath(QStringLiteral("error.txt"));
    return f;
}

QString finished_message(const QString& first_output, std::int64_t error_count)
{
    const QString name = QFileInfo(first_output).fileName();
    if (error_count == 0)
        return name + QStringLiteral(" created.");
    return name + QStringLiteral(" created with ") + QString::number(error_count) +
           QStringLiteral(" errors. Please check error.txt for details.");
}

} // namespace vd
