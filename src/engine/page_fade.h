#pragma once
// Pages of a written file faded to a stroke and a fill opacity, as a graphics state set
// on the page's own content would fade them: each stroke at the stroke opacity, each
// fill, image and shading at the fill opacity.
//
// A page the engine placed is a form XObject. A form that is a transparency group starts
// its content at full opacity and is composited with the fill opacity alone, so an
// opacity set around it cannot reach its strokes. Each form placed on a faded page is
// therefore drawn through a small form of its own that sets the opacities and then draws
// the page's content as a plain form, inheriting them; the page's transparency group, if
// it has one, moves to that small form, so the page still blends as it did.
//
// An extended graphics state sets opacities, it does not multiply them: an object that
// sets its own (a producer's "ca 1", or a 50 % overlay) would escape the fade. Every
// extended graphics state the faded content uses (its own, and those of the plain forms
// it draws) is therefore given, on the faded pages only, the product of its opacity and
// the fade. A transparency group that the content draws keeps its own states: it starts
// at full opacity, and the group as a whole is composited at the faded fill opacity.
// Objects the faded pages share with other pages are copied, never changed in place;
// only those that hold an opacity of their own, or lead to one, are copied.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace engine::detail {

/// Forms nested deeper than this in a faded page are left as they are.
inline constexpr int deepest_faded_nest = 100;

/// Fades the forms placed on `pages` (page objects of `pdf`) to the two opacities
/// (clamped to 0..1).
void fade_pages(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages, double stroke_alpha, double fill_alpha);

} // namespace engine::detail
