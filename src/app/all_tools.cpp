#include "app/all_tools.h"

#include <QColor>

#include "album_window/album_window.h"
#include "datagen/data_generator_window.h"
#include "imposition/labels/labels_window.h"
#include "imposition/gang/gang_window.h"
#include "imposition/centre_pin/centre_pin_window.h"
#include "imposition/manual/manual_window.h"
#include "imposition/nup/ups_window.h"
#include "imposition/signature/signature_window.h"
#include "imposition/single_copy/single_copy_window.h"
#include "pagetools/add_text/add_text_window.h"
#include "pagetools/blank/blank_window.h"
#include "pagetools/blank_pdf/blank_pdf_window.h"
#include "pagetools/duplicate/duplicate_window.h"
#include "pagetools/join/join_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/opa_marks/opa_marks_window.h"
#include "pagetools/optimize/optimize_window.h"
#include "pagetools/pdf_jpeg/pdf_jpeg_window.h"
#include "pagetools/combine/combine_window.h"
#include "pagetools/duplicate/duplicate_window.h"
#include "pagetools/join/join_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/page/page_window.h"
#include "pagetools/resize/resize_window.h"
#include "pagetools/rotate/rotate_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/shapes/shapes_window.h"
#include "pagetools/split/split_window.h"
#include "pagetools/ss_perfect/ss_perfect_window.h"
#include "pagetools/tile/tile_window.h"
#include "pdftools/pdf_view_window.h"
#include "pdftools/pdftools_tools.h"
#include "script/script_window.h"
#include "start/main_menu.h"
#include "toolkit/output_viewer.h"
#include "toolkit/tool_registry.h"
#include "variable_data_window/variable_data_window.h"

// Every tool's register function is inline in its header, so all of them run here, from
// this file's own code: a start (every script run, every hot-folder file) does not page in
// a stretch of each tool's code just to list the tool.
void register_all_tools()
{
    start::register_start_tools();
    toolkit::register_tool({"data_generator", "DATA GENERATOR", [] { return datagen::data_generator_instance(); }});
    imposition::register_nup_tool();
    imposition::register_labels_tool();
    imposition::register_gang_tool();
    imposition::register_single_copy_tool();
    imposition::register_signature_tool();
    imposition::register_centre_pin_tool();
    imposition::register_manual_tool();
    pagetools::register_ss_perfect_tool();
    pagetools::register_blank_page_tool();
    pagetools::register_rotate_tool();
    pagetools::register_opacity_tool();
    pagetools::register_opa_marks_tool();
    pagetools::register_add_text_tool();
    pagetools::register_shapes_tool();
    pagetools::register_split_tool();
    pagetools::register_scale_tool();
    pagetools::register_duplicate_tool();
    pagetools::register_tile_tool();
    pagetools::register_join_tool();
    pagetools::register_resize_tool();
    pagetools::register_pdf_jpeg_tool();
    pagetools::register_blank_pdf_tool();
    pagetools::register_optimize_pdf_tool();
    pagetools::register_page_tool();
    pagetools::register_combine_tool();
    pdftools::register_pdftools_tools();
    vd::register_variable_data_tool();
    album_ui::register_album_tools();
    // An output the desktop has no application for opens in PDF VIEW.
    toolkit::own_pdf_viewer() = [](const QString& pdf) { return pdftools::pdf_view_instance()->load(pdf, true); };

    // The SCRIPTS window; starting a recording turns the start window's SCRIPT
    // button into a red "STOP SCRIPT" and shows the six recorder buttons.
    toolkit::register_tool({"script", "SCRIPT", [] { return script::script_instance(); }});
    script::recording_started = [] {
        // Only the start window that is open; a recording never opens one.
        start::main_menu* m = ui::existing_instance<start::main_menu>();
        if (m == nullptr)
            return;
        m->menu(199)->setText("STOP SCRIPT");
        m->menu(199)->set_text_color(QColor(255, 0, 0));
        m->show_recorder_buttons(true);
    };
}
