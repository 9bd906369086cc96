/*
 * Writes small test PDFs, opens them in a viewer window and presses on page points. A test usually
 * passes the path from make_pdf to open_with, which drops the file on the canvas and waits for
 * page 1. Then press maps its point through canvas_point, using the zoom and scroll of that
 * moment. SetUp and TearDown both reset the global program state.
 */
#include "pdf_view_fixtures.h"

#include <cmath>

#include "core/file_types.h"
#include "core/program_state.h"

namespace pdf_view_test {

QString make_pdf(const QString& path, const std::vector<page>& pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(path.toStdString());
    for (const page& p : pages) {
        pdf.append_page();
        pdf.set_page_width(p.width);
        pdf.set_page_height(p.height);
        // A callable that draws nothing still counts as content and gives a blank page.
        if (p.content) {
            p.content(pdf);
        } else {
            pdf.set_fill_color({0.0, 0.0, 0.0});
            pdf.rectangle(50, 60, 100, 50, engine::paint::fill);
        }
    }
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return path;
}

void viewer_test::SetUp()
{
    window_test::SetUp();
    core::reset_program_state();
    core::register_file_types();
    core::pref_unit = "mm";
    // What the start window sets when it opens.
    core::positions = {"TOP LEFT",     "TOP CENTRE",  "TOP RIGHT",     "CENTRE LEFT",  "CENTRE CENTRE",
                       "CENTRE RIGHT", "BOTTOM LEFT", "BOTTOM CENTRE", "BOTTOM RIGHT", "NONE"};
}

void viewer_test::TearDown()
{
    window_test::TearDown();
    core::reset_program_state();
}

QString viewer_test::path(const QString& name) const
{
    return QString::fromStdString((dir / name.toStdString()).string());
}

pdftools::pdf_view* viewer_test::open_with(const QString& pdf)
{
    auto* w = open<pdftools::pdf_view>();
    w->pdf_canvas_DropObject({pdf});
    // A timeout records a failure, yet the window is still returned.
    EXPECT_TRUE(wait_for_page(w, 1));
    return w;
}

bool viewer_test::wait_for_page(pdftools::pdf_view* w, int n)
{
    return wait_until([w, n] { return w->shown_page() == n && !w->waiting_for_page(); }, 60000);
}

QPoint viewer_test::canvas_point(pdftools::pdf_view* w, double x, double y, double page_height)
{
    const double dpi = w->picture_dpi();
    const double pw = w->pdf_page().width() / w->z_value(), ph = w->pdf_page().height() / w->z_value();
    // Scroll values count from the centre: for a 400-pixel picture at z_value 2, pw is 200, so
    // scroll 0 gives left 100.
    const double left = w->pdf_page().width() / 2.0 + w->hor()->value() - pw / 2;
    const double top = w->pdf_page().height() / 2.0 + w->ver()->value() - ph / 2;
    // Page y runs up, canvas y down: at 150 dpi, y 60 on a 300-point page gives yp 500.
    const double xp = x * dpi / 72, yp = (page_height - y) * dpi / 72;
    return {static_cast<int>(std::lround((xp - left) * w->pdf_canvas()->width() / pw)),
            static_cast<int>(std::lround((yp - top) * w->pdf_canvas()->height() / ph))};
}

void viewer_test::press(pdftools::pdf_view* w, double x, double y, double page_height)
{
    const QPoint at = canvas_point(w, x, y, page_height);
    if (w->pdf_canvas_MouseDown(at.x(), at.y()))
        w->pdf_canvas_MouseUp(at.x(), at.y());
}

} // namespace pdf_view_test
