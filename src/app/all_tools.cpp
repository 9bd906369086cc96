#include "app/all_tools.h"

#include "datagen/data_generator_window.h"
#include "imposition/nup/ups_window.h"
#include "pagetools/blank/blank_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/rotate/rotate_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/split/split_window.h"
#include "pdftools/pdftools_tools.h"
#include "start/main_menu.h"
#include "start/tool_registry.h"

void register_all_tools()
{
    start::register_start_tools();
    start::register_tool_button("data_generator", [] { return datagen::data_generator_instance(); });
    imposition::register_nup_tool();
    pagetools::register_blank_page_tool();
    pagetools::register_rotate_tool();
    pagetools::register_opacity_tool();
    pagetools::register_split_tool();
    pagetools::register_scale_tool();
    pdftools::register_pdftools_tools();
}
