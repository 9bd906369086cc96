#pragma once
// The Add Shapes writer: every page of a PDF file placed anew beside it as
// "<name>_shapes.pdf", in the size and turn in which it is shown, with a line, box,
// circle, oval or triangle drawn on the chosen pages, repeated at a step, outlined and
// filled with a colour or a linear or radial gradient clipped to the shape.
#include <QString>
#include <QStringList>

#include "pagetools/shapes/shapes_settings.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

inline const QString shapes_suffix = QStringLiteral("_shapes.pdf");

/// A shape's frame on a page: its anchor point, size and angle (points, degrees).
struct shape_frame {
    double x = 0, y = 0, w = 0, h = 0, angle = 0;
    double r = 0; // the corner radius, with its sign as typed
};

/// The frame of the first copy on a page of w x h points.
shape_frame shape_geometry(const shapes_settings& s, double page_w, double page_h);

toolkit::write_result write_shapes(const shapes_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                   const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools
