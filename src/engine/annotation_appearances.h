#pragma once
// Printable annotations and form fields that have no appearance get the one a viewer draws
// before their page is placed as a form, or before they are flattened into their page: the
// page then prints them as a viewer prints it, and a press that draws only appearances
// prints them too.
#include "engine/engine_state.h"

#include <cstddef>
#include <vector>

namespace engine::detail {

/// Gives the annotations and form fields of page `index` of `f` that print but have no
/// appearance the one MuPDF draws for them, in `f`'s own objects. The first page that needs it
/// has them built for the whole file, once; pages without such annotations cost a look at
/// their /Annots. An annotation none could be built for is told in `st.warnings`, naming
/// its page, when its page is placed.
void give_missing_appearances(engine_state& st, import_file& f, std::size_t index);

/// Gives the annotations of the output document that print but have no appearance (only its
/// form fields with `fields_only`) the one MuPDF draws for them, before they are drawn into
/// their pages: MuPDF reads the document as it stands from a scratch copy. An annotation
/// none could be built for is told in `st.warnings`, naming its page, as not drawn `where`
/// ("into its page"). The annotations given one.
std::vector<QPDFObjectHandle> give_missing_appearances(engine_state& st, bool fields_only,
                                                       const char* where = "into its page");

/// Gives every annotation of the output document that prints (only its form fields with
/// `fields_only`) the appearance a viewer would draw for it, before what the appearances
/// draw is taken as it is: those without one get MuPDF's (give_missing_appearances), and a
/// form that asks for its fields' appearances to be made has them made, and asks no more.
/// One none could be built for is told as not drawn `where`.
void make_appearances(engine_state& st, bool fields_only, const char* where = "into its page");

} // namespace engine::detail
