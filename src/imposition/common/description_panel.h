#pragma once
// The job and plate descriptions of the imposition windows (n-up, gang run,
// signature, single copy): editing each text in the larger "Text Input" dialog,
// and saving both to / loading both from "plate_desc.txt" in the data folder
// (core::plate_desc_file), which the four windows share.
//
// The file holds one line without a line end: the job text, "|", the plate text.
// Reading takes the first line; the job is the text before the first "|" (all of
// it when there is none), the plate the text between the first and the second
// "|". The file is written through a temporary file renamed over the old one,
// so a failed save never loses the saved pair. A line break typed in a
// description is saved as a blank, since it would end the line.
//
// Names in curly braces ("{customer}") are asked for when the pair is loaded;
// the markers "[filename]", "[date]", "[page]" and "[pageof]" stay in the text
// and are replaced when a writer draws it.
#include <QString>
#include <functional>
#include <utility>

namespace ui {
class text_field;
class window;
}

namespace imposition {

/// The file's line for a pair of descriptions.
QString description_line(const QString& job, const QString& plate);

/// The job and plate parts of a saved file's text.
std::pair<QString, QString> split_description(const QString& text);

class description_panel {
public:
    /// `plate_chosen` tells whether a plate is selected: without one, loading
    /// leaves the plate text alone and asks nothing for it.
    description_panel(ui::text_field* job, ui::text_field* plate, std::function<bool()> plate_chosen);

    /// A click on the "Job" label: the job text in the text dialog. False: the label
    /// wants no more events of that press.
    bool edit_job();
    /// A click on the "Plate" label: the same, only while the plate text is enabled.
    bool edit_plate();
    /// "Save Desc.": asks before replacing a saved pair.
    void save();
    /// "Load Desc.": fills both texts, asking for the names in braces.
    void load();
    /// Hooks a window's "Job" and "Plate" labels (Label38, Label37) and its "Save
    /// Desc." and "Load Desc." buttons (PushButton6, PushButton7) to this panel.
    void hook(ui::window& window);

private:
    void edit(ui::text_field* field);
    ui::text_field* job_;
    ui::text_field* plate_;
    std::function<bool()> plate_chosen_;
};

} // namespace imposition
