/*
 * Builds small PDF inputs with the engine, inspects what a tool wrote, and drives windows through
 * the global state in core. Output is checked along separate paths: page sizes and rotation come
 * from the engine itself, while pixels and validity come from the external programs pdftoppm and
 * qpdf, which therefore have to be installed. Failed expectations are reported from inside these
 * helpers, and most still return a value, so a test carries on after one. The fixture resets the
 * program state around each test, and replay() then loads a script into that state, so it has to
 * run before the window that is to read it opens.
 */
#include "page_tool_fixtures.h"

#include <QRect>
#include <map>

#include <QFile>
#include <QTimer>

#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "ui/controls.h"

namespace pagetools_test {

QString make_pdf(const QString& path, const std::vector<page_spec>& pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(path.toStdString());
    for (const page_spec& p : pages) {
        pdf.append_page();
        pdf.set_page_width(p.width);
        pdf.set_page_height(p.height);
        if (p.crop)
            pdf.set_page_box(engine::box_kind::crop, *p.crop);
        if (p.rotate != 0)
            pdf.set_page_rotation(p.rotate);
        if (p.content) {
            p.content(pdf, p.width, p.height);
        } else {
            // A crop box less than 1 wide is passed over in favour of the whole page. On the
            // default 200 by 300 page the mark is 50 by 75.
            const engine::rect box = p.crop && p.crop->width() >= 1 ? *p.crop : engine::rect{0, 0, p.width, p.height};
            pdf.set_fill_color({1.0, 0.0, 0.0});
            pdf.rectangle(box.left, box.bottom, box.width() / 4, box.height() / 4, engine::paint::fill);
        }
    }
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return path;
}

QString make_pdf(const QString& path, int page_count, const page_spec& page)
{
    // The count must not be negative, since the cast would turn it into a huge size.
    return make_pdf(path, std::vector<page_spec>(static_cast<size_t>(page_count), page));
}

QString make_broken(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\nthis is not a PDF file\n");
    return path;
}

std::vector<page_info> read_pages(const QString& path)
{
    std::vector<page_info> pages;
    engine::pdf_engine pdf;
    // A file that can't be opened gives an empty list, so a test comparing the page count fails
    // instead of crashing.
    if (pdf.open_import_file(path.toStdString()) < 0)
        return pages;
    for (int p = 1; p <= pdf.in_page_count(); ++p) {
        page_info info;
        if (auto media = pdf.in_box(p, engine::box_kind::media)) {
            info.media_width = media->width();
            info.media_height = media->height();
        }
        info.rotate = pdf.in_rotation(p);
        pages.push_back(info);
    }
    return pages;
}

QImage render(const QString& pdf, int page, int dpi)
{
    vexa_test::temp_dir out;
    const std::string prefix = (out / "page").string();
    // With -singlefile pdftoppm adds no page number to the prefix, so the name read back below is
    // exact.
    const auto r =
        vexa_test::run_command({"pdftoppm", "-cropbox", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                                std::to_string(page), "-singlefile", "-png", pdf.toStdString(), prefix});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // The image is loaded into memory here, while the temporary folder still exists.
    return QImage(QString::fromStdString(prefix + ".png"));
}

QColor colour_at(const QImage& image, double fx, double fy)
{
    // At 18 dpi a 200 point page is 50 pixels wide: 0.1 gives column 5, and 1.0 gives 50, clamped
    // to 49.
    const int x = std::clamp(int(fx * image.width()), 0, image.width() - 1);
    const int y = std::clamp(int(fy * image.height()), 0, image.height() - 1);
    return image.pixelColor(x, y);
}

bool is_red(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool is_white(const QColor& c)
{
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

std::string made_in_order(const ui::window& w)
{
    QStringList made;
    for (const ui::control* c : w.controls())
        made << c->name();
    return made.join(' ').toStdString();
}

void expect_placed(const std::vector<ui::control_record>& rows, const std::vector<placed>& table)
{
    std::map<std::pair<QString, int>, const ui::control_record*> records;
    // The map points into `rows`, and emplace keeps the first record when a name and index occur
    // twice.
    for (const ui::control_record& r : rows)
        records.emplace(std::pair{r.name, r.index}, &r);
    for (const placed& p : table) {
        SCOPED_TRACE(std::string(p.name) + (p.index == ui::no_index ? "" : " " + std::to_string(p.index)));
        const auto it = records.find({QString::fromLatin1(p.name), p.index});
        // A missing control ends the whole check, leaving later entries untested. Controls in
        // `rows` that the table lacks go unnoticed.
        ASSERT_NE(it, records.end());
        const ui::control_record& r = *it->second;
        EXPECT_EQ(QRect(r.left, r.top, r.width, r.height), QRect(p.left, p.top, p.width, p.height));
        if (p.caption != nullptr) {
            EXPECT_EQ(r.text, QString::fromUtf8(p.caption));
        }
    }
}

void expect_members_named(const std::vector<std::pair<const char*, QWidget*>>& controls)
{
    for (const auto& [name, control] : controls) {
        if (control == nullptr)
            ADD_FAILURE() << name << " has no control";
        else
            EXPECT_EQ(control->objectName(), name);
    }
}

QString help_title(toolkit::tool_window* tool, const QString& help_name)
{
    QString title;
    // Queued beforehand because the HELP call below blocks; the lambda may capture `title` by
    // reference since it runs during that call.
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window(help_name)) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    tool->help_button_Action(); // returns when the help window has closed
    return title;
}

bool qpdf_clean(const QString& pdf)
{
    const auto r = vexa_test::run_command({"qpdf", "--check", pdf.toStdString()});
    // qpdf also exits with a non-zero code for mere warnings, so those count as a failure too.
    return r.exit_code == 0;
}

void expect_custom_without_colour(ui::popup_menu* picker, ui::text_field* colour, const QString& kept,
                                  ui::text_field* opacity, ui::slider* slider, ui::text_field* width)
{
    // A width other than 0.25 is typed first, so that the check below proves it was put back.
    width->set_text("2");
    core::script_mode = "r";
    core::color_picker::of(picker)->set_color("Custom");
    core::script_mode.clear();
    EXPECT_EQ(colour->text(), kept);
    EXPECT_EQ(opacity->text(), "100");
    EXPECT_TRUE(opacity->isEnabled());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(width->text(), "0.25");
    EXPECT_TRUE(width->isEnabled());
}

void page_tool_test::SetUp()
{
    window_test::SetUp();
    core::reset_program_state();
    core::register_file_types();
}

void page_tool_test::TearDown()
{
    window_test::TearDown();
    core::reset_program_state();
}

QString page_tool_test::path(const QString& name) const
{
    return QString::fromStdString((dir_ / name.toStdString()).string());
}

void page_tool_test::replay(const QString& line)
{
    const QString script = path("step.sts");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((line + "\r\n").toUtf8());
    // Closing flushes the buffered line to disk before the stream opens the same file.
    f.close();
    core::fin = core::text_file_stream::open_read(script);
    core::script_mode = "r";
}

} // namespace pagetools_test
