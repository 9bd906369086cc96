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

} // namespace imposition::form
