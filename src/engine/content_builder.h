#pragma once
// The content stream of the open page, built operator by operator.
#include "engine/pdf_engine.h"

#include <string>
#include <string_view>

namespace engine::detail {

// The content stream of the open page. Every operator goes through one of these calls so that
// an open text object is closed (ET) before a non-text operator, and a path left unpainted is
// ended (n) before anything that may not follow path construction.
class content_builder {
public:
    // A general operator line (graphics state, colour, cm, XObject, shading ...).
    void op(std::string_view line);
    // Path construction (m, l, c, v, y, re, h): marks a path as being built.
    void path_op(std::string_view line);
    // Path painting or clipping (f*, S, B*, W n ...): ends the path.
    void paint_op(std::string_view line);
    // A text operator: opens BT first when no text object is open.
    void text_op(std::string_view line);
    void begin_text();
    void end_text(); // ET when a text object is open
    void end_path(); // n when an unpainted path is open
    bool text_open() const { return in_text_; }
    bool path_open() const { return path_open_; }
    const std::string& data() const { return data_; }
    std::string take(); // closes text and path, returns the text, clears it

    // What the text code last set inside the open text object (reset when BT opens), so it
    // repeats Tf/Tr only when they change.
    font_id text_font = -1;
    double text_size = -1;
    int text_render_mode = -1;

private:
    void raw(std::string_view line);
    std::string data_;
    bool in_text_ = false;
    bool path_open_ = false;
};

} // namespace engine::detail
