/*
 * Decides whether a job may start and shapes the data it starts with, using plain values handed in
 * by the caller and showing no dialogs. Refusals and questions come back as text, where an empty
 * string means there is nothing to show. The functions keep no state between calls; only
 * make_groups changes its argument, rebuilding the job's group lists from the page rows.
 */
#include "album/album_start.h"

#include "album/album_plan.h"

#include <algorithm>
#include <cmath>

namespace album {

// The order matters: the first failing check hides the later ones.
QString check_start(const start_state& s)
{
    if (s.running)
        return QStringLiteral("An album job is running. Please wait until it ends or cancel it.");
    if (s.image_rows < 1)
        return QStringLiteral("Please select IMAGES to convert");
    // Rows whose Split is below 1 make no page: an album of none cannot be written.
    if (s.pages < 1)
        return QStringLiteral("No image of the list makes a page: every Split is below 1.");
    if (s.trans && !s.substrates.contains(QStringLiteral("Transparent"), Qt::CaseInsensitive))
        return QStringLiteral("Transparent substrate missing.");
    if (s.trans && s.first_split != QLatin1String("1"))
        return QStringLiteral("Transparent Sheet must be of single page width.");
    // Compares the two sides of each leaf. Without a transparent sheet the pairs are pages 1-2,
    // 3-4; with one, page 1 stands alone and the pairs are 2-3, 4-5. A last page without a partner
    // is not compared.
    if (s.duplex && s.separate_substrate)
        for (int i = s.trans ? 2 : 1; i < s.page_substrates.size(); i += 2)
            if (s.page_substrates[i - 1].compare(s.page_substrates[i], Qt::CaseInsensitive) != 0)
                return QStringLiteral("Two sides have different substrates.");
    // Both sizes empty or both filled in passes; only one of them filled is refused.
    if (s.sh_wd.isEmpty() != s.sh_ht.isEmpty())
        return QStringLiteral("Invalid Sheet Size");
    // An empty quality reads as 0: every photograph would be written at the lowest JPEG
    // quality. Above 100 the run writes at 100.
    if (leading_number(s.quality) < 1)
        return QStringLiteral("JPEG Quality must be a number from 1 to 100.");
    if (s.output_folder.isEmpty())
        return QStringLiteral("Please choose a folder for the album PDF.");
    return {};
}

QString warnings_question(std::int64_t warnings)
{
    if (warnings < 1)
        return {};
    if (warnings == 1)
        return QStringLiteral("There is one warning. Proceed ?");
    return QStringLiteral("There are ") + QString::number(warnings) + QStringLiteral(" warnings. Proceed ?");
}

bool needs_blank_page(bool duplex, bool trans, const QString& total)
{
    const auto n = static_cast<std::int64_t>(std::trunc(leading_number(total)));
    // The transparent sheet takes one page out of the pairing, so the parity flips: 4 pages leave
    // 3 to pair and need a blank, 5 leave 4 and do not.
    return duplex && ((!trans && n % 2 != 0) || (trans && n % 2 == 0));
}

album_image blank_page_row(double cor_wd, double cor_ht, const album_image& before)
{
    album_image row;
    // Width and height fall back separately. A corrected size is rounded to two decimals, so 8.504
    // becomes 8.5.
    row.m_width = cor_wd > 0 ? std::round(cor_wd * 100) / 100 : before.m_width;
    row.m_height = cor_ht > 0 ? std::round(cor_ht * 100) / 100 : before.m_height;
    row.m_res = 72;
    row.m_parts = 1;
    return row;
}

QString first_image_name(const QString& file)
{
    QString name = file.section(QLatin1Char('/'), -1);
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "a/b.c.jpg" gives "b.c". A name whose only dot comes first,
    // such as ".jpg", stays whole.
    return dot > 0 ? name.left(dot) : name;
}

void make_groups(album_job& job, const QList<page_row>& rows, const QStringList& paper, const QStringList& lamination)
{
    job.groups.clear();
    job.group_names.clear();
    if (job.m_separate_substrate)
        for (const auto& name : paper) {
            job.groups << QString();
            job.group_names << name;
        }
    if (job.m_separate_lamination)
        for (const auto& name : lamination) {
            job.groups << QString();
            if (!job.m_separate_substrate)
                job.group_names << name;
        }
    // Without any separation, or with empty name lists, one unnamed group takes all pages, so
    // entry 0 below exists.
    if (job.groups.isEmpty()) {
        job.groups << QString();
        job.group_names << QString();
    }
    for (const auto& row : rows) {
        int entry = 0;
        // Names match whatever their letter case.
        const auto index = [](const QStringList& names, const QString& name) {
            for (qsizetype i = 0; i < names.size(); ++i)
                if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                    return static_cast<int>(i);
            return -1;
        };
        const int s = job.m_separate_substrate ? index(paper, row.substrate) : -1;
        const int l = job.m_separate_lamination ? index(lamination, row.lamination) : -1;
        // A substrate match wins over a lamination match; a row matching neither goes to the first
        // group, so no page is dropped.
        if (s >= 0)
            entry = s;
        else if (l >= 0)
            entry = l;
        // Pages keep row order, each followed by a space: rows 1 and 3 give "1 3 ".
        job.groups[entry] += row.page + QLatin1Char(' ');
    }
}

} // namespace album
