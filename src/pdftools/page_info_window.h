#pragma once
// The page-information window "PDF Information": a PDF file chosen with Select
// or dropped on "Analyze PDF" is read through the PDF engine; its page count,
// page sizes and rotations show as a report, its page boxes as a table.
#include <QString>
#include <filesystem>

#include "pdftools/page_info.h"
#include "ui/ui.h"

namespace pdftools {

class pdf_info : public ui::window {
public:
    pdf_info();
    static const std::vector<ui::control_record>& layout();

    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::push_button* PushButton16() const { return push_button("PushButton16"); }
    ui::text_field* pdf_file() const { return text_field("pdf_file"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::text_area* content() const { return text_area("content"); }
    ui::bevel_button* action_button() const { return bevel_button("action_button"); }
    ui::label* image_count() const { return label("image_count"); }
    ui::push_button* view_bbox() const { return push_button("view_bbox"); }
    ui::push_button* view_page() const { return push_button("view_page"); }
    ui::list_box* property_list() const { return list_box("property_list"); }
    ui::text_field* page_no() const { return text_field("page_no"); }

    // Handlers.
    void help_button_Action();
    void PushButton16_Action();
    /// A file dropped on the drop button is read; a click on it does nothing.
    void action_button_DropObject(const QStringList& files);
    bool action_button_DragEnter(const QStringList& files);
    void action_button_DragExit();
    void view_bbox_Action();
    void view_page_Action();
    bool property_list_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell);

    /// Reads `pdf_in` into the kept values and shows the report.
    bool analyze();
    /// Replaces the report with the one of the kept values, in the preferred unit.
    void display_pages();

    const std::filesystem::path& pdf_in() const { return pdf_in_; }
    const page_info& info() const { return info_; }

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    /// While nothing has been read, the drop note asks for a file.
    void note_when_nothing_read();
    /// The drop note as the form gives it, or asking for a file.
    void show_drop_note(bool asking);
    /// Shows the view last chosen (page report or box table) for the kept values.
    void show_current_view();

    std::filesystem::path pdf_in_;
    bool box_view_ = false; // the box table is shown rather than the page report
    page_info info_;
};

/// The open page-information window, or a new one.
pdf_info* pdf_info_instance();

} // namespace pdftools
