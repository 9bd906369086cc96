// Text: fonts, measuring and writing. Placeholders until the font code lands.
#include "engine/engine_state.h"

namespace engine {

namespace {
constexpr const char* not_yet = " is not available yet";

bool unavailable(detail::engine_state& st, const char* what) {
    return st.fail(std::string(what) + not_yet);
}
} // namespace

font_id pdf_engine::set_font(std::string_view, std::int64_t, double, bool, int) {
    unavailable(*state_, "set_font");
    return -1;
}

double pdf_engine::text_width(std::string_view) const { return 0; }
double pdf_engine::ascent() const { return 0; }
double pdf_engine::descent() const { return 0; }

void pdf_engine::set_text_render(text_render mode) { state_->gs.render = mode; }
text_render pdf_engine::text_render_mode() const { return state_->gs.render; }
void pdf_engine::set_char_spacing(double pt) { state_->gs.char_spacing = pt; }

bool pdf_engine::write_text(double, double, std::string_view) {
    return unavailable(*state_, "write_text");
}

int pdf_engine::first_missing_glyph(font_id, std::string_view) const { return -1; }

bool pdf_engine::write_paragraph(double, double, double, double, para_align, std::string_view) {
    return unavailable(*state_, "write_paragraph");
}

std::vector<std::string> pdf_engine::system_font_families() { return {}; }

} // namespace engine
