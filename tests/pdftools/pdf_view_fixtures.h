#pragma once
// What the viewer's window tests share: a fixture with a temporary folder, the preferred
// unit mm and the program state reset; PDFs made for them; presses on the page canvas
// at a point given in the page's own coordinates.
#include <QString>
#include <functional>
#include <vector>

#include "common/test_support.h"
#include "common/window_test.h"
#include "engine/pdf_engine.h"
#include "pdftools/pdf_view_window.h"

namespace pdf_view_test {

struct page {
    double width = 595.28, height = 841.89;
    // What is drawn; none: a black block 100 x 50 pt at (50, 60) from the lower left.
    std::function<void(engine::pdf_engine&)> content{};
};
QString make_pdf(const QString& path, const std::vector<page>& pages);

class viewer_test : public window_test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString path(const QString& name) const;
    /// A viewer with `pdf` loaded and its first page shown.
    pdftools::pdf_view* open_with(const QString& pdf);
    /// Waits until page `n` is shown.
    static bool wait_for_page(pdftools::pdf_view* w, int n);
    /// The canvas point over the page point (x, y) (points from the lower left) as the
    /// view stands, rounded to a whole canvas pixel.
    static QPoint canvas_point(pdftools::pdf_view* w, double x, double y, double page_height);
    /// A press (and release) on the canvas at the page point (x, y).
    static void press(pdftools::pdf_view* w, double x, double y, double page_height);

    vexa_test::temp_dir dir;
};

} // namespace pdf_view_test
