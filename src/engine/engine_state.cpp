// The engine's state: its failure text and the open page's content builder.
#include "engine/engine_state.h"

#include <string>

namespace engine::detail {

// ---- engine state

void engine_state::stop_if_write_cancelled() const
{
    if (write_cancel && write_cancel->load())
        throw write_cancelled();
}

bool engine_state::fail(std::string message)
{
    last_error = std::move(message);
    return false;
}

content_builder* engine_state::content(std::string_view what)
{
    if (!doc) {
        fail(std::string(what) + ": no output document");
        return nullptr;
    }
    if (!doc->page) {
        fail(std::string(what) + ": no page is open");
        return nullptr;
    }
    return &doc->page->content;
}

} // namespace engine::detail
