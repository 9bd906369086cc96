#include "imposition/common/form_wiring.h"

namespace imposition::form {

std::unique_ptr<description_panel> make_descriptions(ui::window& window, Qt::CaseSensitivity cs)
{
    ui::popup_menu* plates = window.popup("plate_names");
    auto panel = std::make_unique<description_panel>(
        window.text_field("job_desc"), window.text_field("plate_desc"),
        [plates, cs] { return plates->text().compare("None", cs) != 0; });
    return panel;
}

void guard_action_button(toolkit::tool_window& window, std::function<bool()> ready)
{
    window.action_button()->on_action = [&window, ready] {
        if (ready())
            window.action_button_Action();
    };
    window.action_button()->on_drop_object = [&window, ready](const QStringList& files) {
        // The drag is over whether or not the files are taken.
        window.action_button()->set_text_color(QColor(0, 0, 0));
        if (ready())
            window.action_button_DropObject(files);
    };
}

} // namespace imposition::form
