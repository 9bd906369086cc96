#pragma once
// Printable annotations and form fields that have no appearance get the one a viewer draws
// before their page is placed as a form: the form then prints them as a viewer prints the
// page, and a press that draws only appearances prints them too.
#include "engine/engine_state.h"

#include <cstddef>

namespace engine::detail {

/// Gives the annotations and form fields of page `index` of `f` that print but have no
/// appearance the one MuPDF draws for them, in `f`'s own objects. The first page that needs it
/// has them built for the whole file, once; pages without such annotations cost a look at
/// their /Annots. An annotation none could be built for is told in `st.warnings`, naming
/// its page, when its page is placed.
void give_missing_appearances(engine_state& st, import_file& f, std::size_t index);

} // namespace engine::detail
