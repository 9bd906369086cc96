#pragma once
// The opacity tool's settings: the stroke and fill opacity and the pages they apply
// to, listed once for its controls, its writer and its script step "opacity".
#include <QString>
#include <optional>

#include "pagetools/common/page_choice.h"
#include "toolkit/settings_table.h"

namespace pagetools {

/// The window's controls, as the writer reads them.
struct opacity_settings {
    std::optional<double> stroke_opacity_value = 100.0; // per cent; nullopt: no number typed
    std::optional<double> fill_opacity_value = 100.0;   // per cent
    bool same_value = true;                             // "Same Opacity": the window keeps both alike
    QString ex_pages{};                                 // the page list, used unless sides is all
    page_set sides = page_set::all;

    bool operator==(const opacity_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<opacity_settings>& opacity_table();

} // namespace pagetools
