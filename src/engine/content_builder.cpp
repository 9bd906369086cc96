// The open page's content stream, operator by operator.
#include "engine/content_builder.h"


namespace engine::detail {

// Leaves both flags alone, so callers close whatever may not stay open first.
void content_builder::raw(std::string_view line)
{
    data_ += line;
    data_ += '\n';
}

void content_builder::end_text()
{
    if (in_text_) {
        raw("ET");
        in_text_ = false;
    }
}

void content_builder::end_path()
{
    if (path_open_) {
        raw("n");
        path_open_ = false;
    }
}

// After path_op("0 0 5 5 re"), op("q") writes re, n, q.
void content_builder::op(std::string_view line)
{
    end_text();
    end_path();
    raw(line);
}

void content_builder::path_op(std::string_view line)
{
    // An open path stays open here, so successive segments extend it.
    end_text();
    raw(line);
    path_open_ = true;
}

void content_builder::paint_op(std::string_view line)
{
    // Calling end_path() here would write n and discard the path before it is painted.
    end_text();
    raw(line);
    path_open_ = false;
}

void content_builder::begin_text()
{
    if (in_text_)
        return;
    end_path();
    raw("BT");
    in_text_ = true;
    text_font = -1;
    text_size = -1;
    text_render_mode = -1;
}

void content_builder::text_op(std::string_view line)
{
    begin_text();
    raw(line);
}

std::string content_builder::take()
{
    // Both closings must precede the swap, or ET and n would miss the returned text.
    end_text();
    end_path();
    std::string out;
    out.swap(data_);
    return out;
}

} // namespace engine::detail
