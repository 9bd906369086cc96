// The label writer end to end: made label designs imposed, the output read back, rendered
// and probed, and checked with qpdf.
#include "imposition/labels/labels_writer.h"

#include "nup_writer_test_support.h"

#include <QDir>
#include <QFileInfo>

#include "labels_test_support.h"

#include <gtest/gtest.h>

#include <regex>

using namespace imposition;
using namespace nup_test;

namespace {
const rgb red{255, 0, 0};
}

namespace {

// Design A 50 x 30 mm (red), design B 40 x 70 mm (blue), each with a black 30 pt marker
// at its lower-left corner as a viewer shows the page.
constexpr double aw = 141.73, ah = 85.04, bw = 113.39, bh = 198.43;

QString make_design(const std::filesystem::path& file, double w, double h, const rgb& colour, int rotate = 0)
{
    engine::pdf_engine pdf;
    pdf.create_document(file);
    pdf.append_page();
    pdf.set_page_width(w);
    pdf.set_page_height(h);
    pdf.set_page_rotation(rotate);
    pdf.set_fill_color({colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0});
    pdf.rectangle(0, 0, w, h, engine::paint::fill);
    pdf.set_fill_color({0.0, 0.0, 0.0});
    // Rotate 90: the viewer's lower-left corner is the stored lower-right one.
    pdf.rectangle(rotate == 90 ? w - 30 : 0, 0, 30, 30, engine::paint::fill);
    pdf.close_document();
    return qpath(file);
}

struct lbl_files {
    vexa_test::temp_dir dir;
    QString a, b;
    lbl_files()
    {
        a = make_design(dir / "a.pdf", aw, ah, {255, 0, 0});
        b = make_design(dir / "b.pdf", bw, bh, {0, 0, 255});
    }
};

labels_result impose(const labels_settings& s, const toolkit::reporter& report = {})
{
    engine::pdf_engine pdf;
    return impose_labels(s, pdf, report);
}

labels_settings lbl(const lbl_files& f, label_alignment align = label_alignment::centre)
{
    return labels_test::lbl_settings(f.a, f.b, align);
}


// Lines of the page content (and the designs' forms) that draw a straight segment.
int line_segments(const std::filesystem::path& pdf)
{
    vexa_test::temp_dir dir;
    const auto qdf = dir / "out.qdf";
    vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), qdf.string()});
    const std::string text = vexa_test::read_file(qdf);
    static const std::regex segment(R"(\n[-0-9.]+ [-0-9.]+ l(?=\n))");
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), segment), std::sregex_iterator()));
}

TEST(LabelsWriter, RowsWithRectangleMarks)
{
    lbl_files f;
    labels_settings s = lbl(f);
    s.reg_mark = label_mark::rectangle;
    s.rm_align = mark_location::die_top;
    s.rm_width = 4;
    s.rm_height = 4;
    s.rm_offset = 2;
    recording_reporter report;
    const labels_result r = impose(s, report);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(r.output).fileName(), "a_labels.pdf");
    EXPECT_EQ(report.stages, (std::vector<QString>{"Reading PDF", "Imposing Labels"}));
    EXPECT_EQ(r.rows, 6);
    EXPECT_EQ(r.labels, 18);
    EXPECT_NEAR(r.total_width, 146.00, 1e-9);
    const auto out = std::filesystem::path(r.output.toStdString());
    EXPECT_TRUE(qpdf_clean(out));
    const page_info info = read_back(out);
    EXPECT_EQ(info.count, 1);
    EXPECT_NEAR(info.media.width(), 907.09, 0.005);
    EXPECT_NEAR(info.media.height(), 1332.29, 0.01);

    const image img = render(out, 1, 72);
    for (int row = 0; row < 6; ++row) {
        const double y0 = 35.43 + 212.6 * row;
        SCOPED_TRACE(row);
        // A twice, centred on the row; B at full height.
        EXPECT_TRUE(near(img.at(246.62 + 100, y0 + 56.695 + 60), red));
        EXPECT_TRUE(near(img.at(396.85 + 100, y0 + 56.695 + 60), red));
        EXPECT_TRUE(is_black(img.at(396.85 + 10, y0 + 56.695 + 10))); // A's corner marker
        EXPECT_TRUE(near(img.at(547.08 + 80, y0 + 150), {0, 0, 255}));
        EXPECT_TRUE(is_black(img.at(547.08 + 10, y0 + 10)));
        // Below the centred A labels, and in the gutter between them: paper.
        EXPECT_TRUE(is_white(img.at(246.62 + 100, y0 + 20)));
        EXPECT_TRUE(is_white(img.at(246.62 + 141.73 + 4.25, y0 + 100)));
        // The rectangles, 11.34 square, hang from the top die line beyond both ends.
        for (double x : {229.61, 666.14}) {
            EXPECT_TRUE(is_black(img.at(x + 5.67, y0 + 184.26 + 5.67))) << x;
            EXPECT_TRUE(is_white(img.at(x + 5.67, y0 + 184.26 - 3))) << x;
            EXPECT_TRUE(is_white(img.at(x + 5.67, y0 + 184.26 + 11.34 + 3))) << x;
        }
    }
}

TEST(LabelsWriter, RowAlignmentsPlaceTheShorterDesign)
{
    lbl_files f;
    const std::vector<std::pair<label_alignment, double>> cases = {
        {label_alignment::top, 113.39}, {label_alignment::centre, 56.695}, {label_alignment::bottom, 0}};
    for (const auto& [align, offset] : cases) {
        SCOPED_TRACE(int(align));
        const labels_result r = impose(lbl(f, align));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const image img = render(r.output.toStdString(), 1, 72);
        const double y = 35.43 + offset;
        EXPECT_TRUE(is_black(img.at(246.62 + 10, y + 10)));   // the marker in A's corner
        EXPECT_TRUE(near(img.at(246.62 + 100, y + 80), red)); // inside A
        EXPECT_TRUE(is_white(img.at(246.62 + 100, y - 4)));   // just below A
        EXPECT_TRUE(is_white(img.at(246.62 + 100, y + ah + 4)));
    }
}

// Each kind at each location: the mark's middle is inked, the same place at the
// opposite end of the row is not.
TEST(LabelsWriter, RegistrationMarksAtEachLocation)
{
    lbl_files f;
    struct where {
        mark_location at;
        double rect_y, centre_y, cross_y; // above the row's foot
    };
    const double H = bh;
    const std::vector<where> places = {
        {mark_location::die_top, H - 2.83 - 11.34, H - 2.83 - 5.67, H - 2.83},
        {mark_location::design_top, H - 11.34, H - 5.67, H},
        {mark_location::die_bottom, 2.83, 2.83 + 5.67, 2.83},
        {mark_location::design_bottom, 0, 5.67, 0},
    };
    for (label_mark kind : {label_mark::rectangle, label_mark::circle, label_mark::cross_hair})
        for (const where& w : places) {
            SCOPED_TRACE(std::to_string(int(kind)) + "/" + std::to_string(int(w.at)));
            labels_settings s = lbl(f, label_alignment::bottom);
            s.sh_ht = 100; // one row
            s.reg_mark = kind;
            s.rm_align = w.at;
            s.rm_width = 4;
            s.rm_height = 4;
            s.rm_offset = 2;
            const labels_result r = impose(s);
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.rows, 1);
            const image img = render(r.output.toStdString(), 1, 144);
            const double y0 = 35.43, left_end = 246.62, right_end = 246.62 + 413.85;
            // Centre of the left and right marks.
            const double lx = left_end - 11.34, rx = right_end + 11.34;
            const double cy = y0 + (kind == label_mark::rectangle    ? w.rect_y + 5.67
                                    : kind == label_mark::circle     ? w.centre_y
                                                                     : w.cross_y);
            EXPECT_TRUE(img.inked_near(lx, cy, 0.5));
            EXPECT_TRUE(img.inked_near(rx, cy, 0.5));
            // The far side of the row band holds no mark.
            const double other = y0 + (cy - y0 > H / 2 ? 12 : H - 12);
            EXPECT_FALSE(img.inked_near(lx, other, 1));
            if (kind == label_mark::cross_hair) {
                EXPECT_TRUE(img.inked_near(lx + 4, cy, 0.5)); // the arms
                EXPECT_TRUE(img.inked_near(lx, cy + 4, 0.5));
                EXPECT_FALSE(img.inked_near(lx + 4, cy + 4, 0.5));
            } else {
                EXPECT_TRUE(is_black(img.at(lx + 4, cy))); // filled, 11.34 across
                EXPECT_FALSE(img.inked_near(lx + 8, cy, 0.5));
            }
        }
}

TEST(LabelsWriter, RandomLanesWithCutMarks)
{
    lbl_files f;
    labels_settings s = lbl(f, label_alignment::random);
    s.reg_mark = label_mark::cut_marks;
    s.rm_width = 2;
    s.rm_height = 2;
    s.rm_offset = 1;
    const labels_result r = impose(s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto out = std::filesystem::path(r.output.toStdString());
    EXPECT_TRUE(qpdf_clean(out));
    const page_info info = read_back(out);
    EXPECT_NEAR(info.media.width(), 907.09, 0.005);
    EXPECT_NEAR(info.media.height(), 1346.46, 0.005);
    EXPECT_EQ(r.labels, 32);
    EXPECT_EQ(line_segments(out), 256); // eight strokes per label
    const image img = render(out, 1, 144);
    for (double x : {246.62, 396.85}) {
        EXPECT_TRUE(is_black(img.at(x + 10, 35.45 + 10)));
        EXPECT_TRUE(is_black(img.at(x + 10, 35.45 + 12 * 99.21 + 10)));
        EXPECT_TRUE(near(img.at(x + 100, 35.45 + 60), red));
        EXPECT_TRUE(is_white(img.at(x + 100, 35.45 + 85.04 + 7)));
        // A cut mark on the lower trim line, left of the label.
        EXPECT_TRUE(img.inked_near(x - 2.83 - 3, 35.45 + 2.83, 0.5));
    }
    EXPECT_TRUE(is_black(img.at(547.08 + 10, 42.515 + 10)));
    EXPECT_TRUE(is_black(img.at(547.08 + 10, 42.515 + 5 * 212.6 + 10)));
    EXPECT_TRUE(is_white(img.at(547.08 + 10, 42.515 - 5)));
}

TEST(LabelsWriter, QuarterTurnsAndAPageWithItsOwnRotation)
{
    lbl_files f;
    // A page stored 85.04 x 141.73 with /Rotate 90 is design A upright.
    const QString turned = make_design(f.dir / "turned.pdf", ah, aw, {255, 0, 0}, 90);
    labels_settings s = lbl(f, label_alignment::bottom);
    s.designs = {{turned, 1, 0}, {f.a, 1, 90}};
    s.sh_ht = 100;
    const labels_result r = impose(s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.sizes.size(), 2u);
    EXPECT_NEAR(r.sizes[0].width, aw, 1e-6);
    EXPECT_NEAR(r.sizes[0].height, ah, 1e-6);
    const image img = render(r.output.toStdString(), 1, 72);
    const double row_width = aw + 8.5 + ah;
    const double x0 = (907.09 - row_width) / 2, y0 = 35.43;
    // The page with /Rotate 90 shows upright: marker at its lower-left, not squeezed.
    EXPECT_TRUE(is_black(img.at(x0 + 10, y0 + 10)));
    EXPECT_TRUE(near(img.at(x0 + aw - 10, y0 + ah - 10), red));
    // Design A turned 90 degrees anticlockwise stands 85.04 wide, 141.73 high; its
    // lower-left corner (the marker) turns to the lower right.
    const double tx = x0 + aw + 8.5;
    EXPECT_TRUE(is_black(img.at(tx + ah - 10, y0 + 10)));
    EXPECT_TRUE(near(img.at(tx + 10, y0 + 10), red));
    EXPECT_TRUE(near(img.at(tx + 40, y0 + aw - 5), red));
}

TEST(LabelsWriter, OutputBesideTheFirstDesignReplacesAnOlderOne)
{
    lbl_files f;
    vexa_test::temp_dir other;
    const QString b = make_design(other / "b.pdf", bw, bh, {0, 0, 255});
    labels_settings s = lbl(f);
    s.designs[1].path = b;
    const QString out = QDir(qpath(f.dir.path())).filePath("a_labels.pdf");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const labels_result r = impose(s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, out);
    EXPECT_EQ(read_back(out.toStdString()).count, 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(qpath(other.path())).filePath("b_labels.pdf")));
}

// A list that cannot be imposed leaves the folder as it was: no output, no temporary file.
TEST(LabelsWriter, RefusedListsTouchNoFile)
{
    lbl_files f;
    const auto listing = [&] {
        QStringList files = QDir(qpath(f.dir.path())).entryList(QDir::Files, QDir::Name);
        files.removeAll("broken.pdf");
        return files;
    };
    const QStringList before = listing();
    // What is changed, the reason told, and the design named as the file that failed (none:
    // the list as a whole was refused).
    struct refusal_case {
        std::function<void(labels_settings&)> change;
        QString reason;
        QString failed_design;
    };
    const std::vector<refusal_case> cases = {
        {[](labels_settings& s) {
             s.sh_ht = 60;
             s.bottom_margin = 0;
             s.yg = 0;
         },
         "Not one row of labels fits the sheet height, and without a bottom margin the page would have no height."},
        {[](labels_settings& s) { s.designs.clear(); }, "Please add label files to impose."},
        {[&](labels_settings& s) { s.designs.push_back({QDir(qpath(f.dir.path())).filePath("a_labels.pdf"), 1, 0}); },
         "Unable to write a_labels.pdf: it is the input file itself."},
        {[&](labels_settings& s) {
             const QString broken = QDir(qpath(f.dir.path())).filePath("broken.pdf");
             QFile file(broken);
             file.open(QIODevice::WriteOnly);
             file.write("not a PDF");
             s.designs.push_back({broken, 1, 0});
         },
         "Unable to open broken.pdf", "broken.pdf"},
    };
    for (const auto& [change, reason, failed_design] : cases) {
        labels_settings s = lbl(f);
        change(s);
        const labels_result r = impose(s);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith("Unable to impose PDFs\r" + reason)) << r.error.toStdString();
        EXPECT_EQ(QFileInfo(r.failed_input).fileName(), failed_design) << reason.toStdString();
        EXPECT_EQ(listing(), before);
    }
}

// A sheet too low for one row is written as its layout gives it: one page, the sheet's
// width and as high as the margins, without a label, and told; it prints as an empty page.
TEST(LabelsWriter, ASheetTooLowForOneRowIsAnEmptyPageAndTold)
{
    lbl_files f;
    labels_settings s = lbl(f);
    s.sh_ht = 70;
    const labels_result r = impose(s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.labels, 0);
    EXPECT_EQ(r.warnings, QStringList{"Not one row of labels fits the sheet height: the page holds no label."});
    const std::string out = r.output.toStdString();
    EXPECT_TRUE(qpdf_clean(out));
    const page_info info = read_back(out);
    EXPECT_EQ(info.count, 1);
    EXPECT_NEAR(info.media.width(), 907.09, 0.02);
    EXPECT_NEAR(info.media.height(), 56.69, 0.02);
    const image img = render(out, 1, 36);
    EXPECT_TRUE(img.white_within(0, 907, 0, 56));
    EXPECT_FALSE(img.inked_near(453, 28, 20));
}

// The button reads "Imposing Labels" before any design file is read: a design that
// cannot be opened fails under that caption.
TEST(LabelsWriter, BothCaptionsStandBeforeTheDesignsAreRead)
{
    lbl_files f;
    labels_settings s = lbl(f);
    const QString broken = QDir(qpath(f.dir.path())).filePath("broken.pdf");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a PDF");
    file.close();
    s.designs.insert(s.designs.begin(), {broken, 1, 0});
    recording_reporter report;
    const labels_result r = impose(s, report);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(report.stages, (std::vector<QString>{"Reading PDF", "Imposing Labels"}));
}

TEST(LabelsWriter, MeasuresDesignsAsTheWriterDoes)
{
    lbl_files f;
    engine::pdf_engine pdf;
    QStringList unreadable;
    const QString missing = QDir(qpath(f.dir.path())).filePath("none.pdf");
    const auto sizes = measure_designs(pdf, {f.a, missing, f.b}, &unreadable);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_NEAR(sizes[0].width, aw, 1e-6);
    EXPECT_NEAR(sizes[2].height, bh, 1e-6);
    EXPECT_EQ(sizes[1].width, 0);
    EXPECT_EQ(unreadable, QStringList{missing});
    EXPECT_LT(pdf.current_import_file(), 0);
}

} // namespace
