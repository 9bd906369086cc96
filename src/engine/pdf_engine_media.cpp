// Images, rendering and optimising. Placeholders until the media code lands.
#include "engine/engine_state.h"

namespace engine {

namespace {
constexpr const char* not_yet = " is not available yet";

bool unavailable(detail::engine_state& st, const char* what) {
    return st.fail(std::string(what) + not_yet);
}
} // namespace

void pdf_engine::set_image_policy(const image_policy& policy) { state_->images = policy; }

int pdf_engine::insert_image(double, double, double, double, std::span<const std::uint8_t>, int) {
    unavailable(*state_, "insert_image");
    return -1;
}

int pdf_engine::insert_image(double, double, double, double, const std::filesystem::path&, int) {
    unavailable(*state_, "insert_image");
    return -1;
}

int pdf_engine::insert_raster(const raster&, double, double, double, double) {
    unavailable(*state_, "insert_raster");
    return -1;
}

std::optional<raster> pdf_engine::render_page(int, int, int) {
    unavailable(*state_, "render_page");
    return std::nullopt;
}

std::optional<raster> pdf_engine::render_page(int, double) {
    unavailable(*state_, "render_page");
    return std::nullopt;
}

bool pdf_engine::render_page_to_jpeg(int, const std::filesystem::path&, int, pixel_format, int) {
    return unavailable(*state_, "render_page_to_jpeg");
}

bool pdf_engine::optimize(const optimize_options&) { return unavailable(*state_, "optimize"); }

} // namespace engine
