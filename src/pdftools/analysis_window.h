#pragma once
// The analysis window "PDF Analyze": looks into the structure of one PDF file
// with the program's own reader (pdf_reader::analyzer). The window only copies
// its fields into the reader, runs the command of the pressed button and shows
// the fields and messages that come back: all messages of one command in one box.
#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

#include "pdfreader/analyzer.h"
#include "ui/ui.h"

namespace pdftools {

class pdf_analyzer : public ui::window {
public:
    pdf_analyzer();
    static const std::vector<ui::control_record>& layout();

    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::push_button* PushButton16() const { return push_button("PushButton16"); }
    ui::text_field* pdf_file() const { return text_field("pdf_file"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::push_button* PushButton6() const { return push_button("PushButton6"); }
    ui::push_button* PushButton7() const { return push_button("PushButton7"); }
    ui::text_field* object_no() const { return text_field("object_no"); }
    ui::push_button* PushButton18() const { return push_button("PushButton18"); }
    ui::text_field* nchar() const { return text_field("nchar"); }
    ui::check_box* all() const { return check_box("all"); }
    ui::push_button* PushButton19() const { return push_button("PushButton19"); }
    ui::push_button* PushButton20() const { return push_button("PushButton20"); }
    ui::push_button* PushButton21() const { return push_button("PushButton21"); }
    ui::push_button* PushButton22() const { return push_button("PushButton22"); }
    ui::text_field* search() const { return text_field("search"); }
    ui::text_field* set_pos() const { return text_field("set_pos"); }
    ui::text_area* content() const { return text_area("content"); }
    ui::bevel_button* action_button() const { return bevel_button("action_button"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::list_box* objects_list() const { return list_box("objects_list"); }
    ui::push_button* PushButton23() const { return push_button("PushButton23"); }
    ui::text_field* decode_length() const { return text_field("decode_length"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::bevel_button* std_pdf() const { return bevel_button("std_pdf"); }
    ui::push_button* PushButton24() const { return push_button("PushButton24"); }
    ui::push_button* PushButton25() const { return push_button("PushButton25"); }
    ui::check_box* only_open() const { return check_box("only_open"); }
    ui::push_button* PushButton26() const { return push_button("PushButton26"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::text_field* display() const { return text_field("display"); }
    ui::push_button* PushButton27() const { return push_button("PushButton27"); }
    ui::push_button* PushButton29() const { return push_button("PushButton29"); }
    ui::push_button* PushButton30() const { return push_button("PushButton30"); }
    ui::push_button* PushButton32() const { return push_button("PushButton32"); }
    ui::push_button* PushButton31() const { return push_button("PushButton31"); }
    ui::list_box* page_box() const { return list_box("page_box"); }
    ui::push_button* PushButton33() const { return push_button("PushButton33"); }
    ui::push_button* PushButton35() const { return push_button("PushButton35"); }
    ui::label* no_of_objects() const { return label("no_of_objects"); }
    ui::push_button* PushButton34() const { return push_button("PushButton34"); }
    ui::label* font_count() const { return label("font_count"); }
    ui::push_button* PushButton36() const { return push_button("PushButton36"); }
    ui::label* image_count() const { return label("image_count"); }
    ui::label* Label2() const { return label("Label2"); }

    // The commands' handlers.
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    void PushButton6_Action();
    void PushButton7_Action();
    void PushButton18_Action();
    void PushButton19_Action();
    void PushButton20_Action();
    void PushButton21_Action();
    void PushButton22_Action();
    void PushButton23_Action();
    void PushButton24_Action();
    void PushButton25_Action();
    void PushButton26_Action();
    void PushButton27_Action();
    void PushButton29_Action();
    void PushButton30_Action();
    void PushButton31_Action();
    void PushButton32_Action();
    void PushButton33_Action();
    void PushButton34_Action();
    void PushButton35_Action();
    void PushButton16_Action();
    /// A click on the drop button: the file is chosen in a dialog and read as if dropped.
    void action_button_DropObject(const QStringList& files);
    bool action_button_DragEnter(const QStringList& files);
    void action_button_DragExit();
    bool set_pos_KeyDown(const QString& key);
    bool objects_list_CellClick(int row, int column, int x, int y);
    /// The thin grid of the objects and pages lists: each cell's left and top edge.
    bool objects_list_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell);
    bool page_box_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell)
    {
        return objects_list_CellBackgroundPaint(p, row, column, cell);
    }
    void std_pdf_Action();
    void PushButton36_Action();

    /// The reader with its whole state (file bytes, entry lists, pages ...).
    const pdf_reader::analyzer& reader() const { return reader_; }

    /// The file's bytes as the text the fields show, and typed text back to bytes: each
    /// byte is its Mac Roman character.
    struct file_text_converter {
        QString text(const std::string& bytes) const;
        std::string bytes(const QString& text) const;
    };

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    /// Copies the fields the user can change into the reader.
    void pull();
    /// Shows the reader's fields, then the command's messages in one box.
    void push(const pdf_reader::messages& messages = {});
    /// Runs one reader command between pull() and push().
    void run(const std::function<pdf_reader::messages()>& command);
    void take_file(const QString& path);
    /// Shows the reader's list at once: whole (its first row of a command), or the rows
    /// it has gained since it was last shown.
    void show_added_rows(bool whole_list);

    file_text_converter text_converter;
    pdf_reader::analyzer reader_;
    std::string shown_content_;  // the reader's content as last shown
    QString shown_content_text_; // and its text in the area
    pdf_reader::list_box shown_list_;
};

/// The open analysis window, or a new one.
pdf_analyzer* pdf_analyzer_instance();

} // namespace pdftools
