// "pref.txt": reading by key with sound fallbacks, and writing through a
// temporary file.
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "start/preferences.h"

namespace {

TEST(Preferences, ReadingByKey)
{
    struct row {
        QString line;
        QString unit;
        double tolerance;
        QString tolerance_text;
        bool view;
    };
    const row rows[] = {
        {"", "mm", 0, "0", false},
        {"pref_unit~in|tolerance~0.50|view_imposed~1", "in", 0.5, "0.50", true},
        {"tolerance~0.50", "mm", 0.5, "0.50", false},
        {"view_imposed~1|extra~x|pref_unit~pt", "pt", 0, "0", true},
        {"pref_unit~|view_imposed~", "mm", 0, "0", false},
        {"pref_unit~cm|pref_unit~in", "in", 0, "0", false},
        {"tolerance~2~junk", "mm", 2, "2", false},
        // The tolerance is its leading number (none or below 0: 0), its text kept;
        // a unit that is none of the four falls back to "mm".
        {"tolerance~2pt", "mm", 2, "2pt", false},
        {"tolerance~ 1.25 ", "mm", 1.25, " 1.25 ", false},
        {"pref_unit~xx|tolerance~abc", "mm", 0, "abc", false},
        {"pref_unit~MM|tolerance~-3", "mm", 0, "-3", false},
        {"tolerance~1|pref_unit~yy", "mm", 1, "1", false},
    };
    for (const row& r : rows) {
        const start::preferences p = start::parse_preferences_line(r.line);
        SCOPED_TRACE(r.line.toStdString());
        EXPECT_EQ(p.unit, r.unit);
        EXPECT_DOUBLE_EQ(p.tolerance, r.tolerance);
        EXPECT_EQ(p.tolerance_text, r.tolerance_text);
        EXPECT_EQ(p.view_imposed, r.view);
    }
}

TEST(Preferences, WrittenLine)
{
    start::preferences p;
    EXPECT_EQ(start::preferences_line(p), "pref_unit~mm|tolerance~0|view_imposed~0");
    p.unit = "cm";
    p.tolerance_text = "0.50";
    p.tolerance = 0.5;
    p.view_imposed = true;
    EXPECT_EQ(start::preferences_line(p), "pref_unit~cm|tolerance~0.50|view_imposed~1");
    // Any other text as typed.
    p.tolerance_text = "2pt";
    p.tolerance = start::tolerance_value(p.tolerance_text);
    EXPECT_EQ(start::preferences_line(p), "pref_unit~cm|tolerance~2pt|view_imposed~1");
    // A typed text that would add items is written as its number.
    p.tolerance_text = "1.5|pref_unit~xx";
    p.tolerance = start::tolerance_value(p.tolerance_text);
    EXPECT_EQ(start::preferences_line(p), "pref_unit~cm|tolerance~1.5|view_imposed~1");
    EXPECT_EQ(start::parse_preferences_line(start::preferences_line(p)).unit, "cm");
}

// The shared stock's place: written only when set, any path character read back as it
// was, and a value that is no full path not taken (the default holds).
TEST(Preferences, TheSharedStockPlace)
{
    start::preferences p;
    p.shared_jobs_volume = "/mnt/jobs";
    p.shared_stock_folder = "/mnt/jobs/stock";
    EXPECT_EQ(start::preferences_line(p), "pref_unit~mm|tolerance~0|view_imposed~0|shared_jobs_volume~/mnt/jobs|"
                                          "shared_stock_folder~/mnt/jobs/stock");
    p.shared_jobs_volume.clear();
    EXPECT_EQ(start::preferences_line(p), "pref_unit~mm|tolerance~0|view_imposed~0|shared_stock_folder~/mnt/jobs/stock");
    const QString odd = QString::fromUtf8("/mnt/jobs|x/100% ~stock\r\nné");
    p.shared_jobs_volume = "/mnt/jobs|x";
    p.shared_stock_folder = odd;
    const QString line = start::preferences_line(p);
    EXPECT_EQ(line, QString::fromUtf8("pref_unit~mm|tolerance~0|view_imposed~0|shared_jobs_volume~/mnt/jobs%7Cx|"
                                      "shared_stock_folder~/mnt/jobs%7Cx/100%25 %7Estock%0D%0Ané"));
    const start::preferences back = start::parse_preferences_line(line);
    EXPECT_EQ(back.shared_jobs_volume, "/mnt/jobs|x");
    EXPECT_EQ(back.shared_stock_folder, odd);
    EXPECT_EQ(back.unit, "mm");

    struct row {
        QString line, volume, folder;
    };
    const row rows[] = {
        {"pref_unit~mm", "", ""},
        {"shared_stock_folder~/srv/stock|shared_jobs_volume~/srv", "/srv", "/srv/stock"},
        {"shared_jobs_volume~jobs|shared_stock_folder~stock", "", ""},
        {"shared_jobs_volume~|shared_stock_folder~", "", ""},
        {"shared_jobs_volume~%2Fsrv|shared_stock_folder~/srv/a%zz", "/srv", "/srv/a%zz"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line.toStdString());
        const start::preferences read = start::parse_preferences_line(r.line);
        EXPECT_EQ(read.shared_jobs_volume, r.volume);
        EXPECT_EQ(read.shared_stock_folder, r.folder);
    }
}

TEST(Preferences, FileRoundTripAndFailures)
{
    vexa_test::temp_dir dir;
    const QString path = QString::fromStdString((dir / "pref.txt").string());
    EXPECT_FALSE(start::read_preferences(path).has_value());
    start::preferences p;
    p.unit = "in";
    ASSERT_TRUE(start::write_preferences(path, p));
    EXPECT_EQ(vexa_test::read_file(dir / "pref.txt"), "pref_unit~in|tolerance~0|view_imposed~0\r\n");
    const auto back = start::read_preferences(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->unit, "in");
    // Only the first line counts.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pref_unit~cm\r\npref_unit~pt\r\n");
    f.close();
    EXPECT_EQ(start::read_preferences(path)->unit, "cm");
    // A folder that does not exist: nothing written, false.
    EXPECT_FALSE(start::write_preferences(QString::fromStdString((dir / "none" / "pref.txt").string()), p));
}

} // namespace
