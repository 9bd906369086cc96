#include "engine/empty_streams.h"

#include "engine/engine_state.h"

namespace engine::detail {

void write_as_empty(QPDFObjectHandle stream)
{
    QPDFObjectHandle dict = stream.getDict();
    if (!key_if_any(dict, "/Filter").isNull())
        dict.removeKey("/Filter");
    if (!key_if_any(dict, "/DecodeParms").isNull())
        dict.removeKey("/DecodeParms");
    stream.setFilterOnWrite(false);
}

bool stored_empty(QPDFObjectHandle stream)
{
    try {
        QPDFObjectHandle length = key_if_any(stream.getDict(), "/Length");
        return length.isInteger() && length.getIntValue() == 0 && stream.getRawStreamData()->getSize() == 0;
    } catch (...) {
        return false;
    }
}

void write_empty_stream_unfiltered(QPDFObjectHandle obj)
{
    try {
        if (!obj.isStream())
            return;
        QPDFObjectHandle dict = obj.getDict();
        QPDFObjectHandle length = key_if_any(dict, "/Length");
        if (!length.isInteger() || length.getIntValue() != 0)
            return;
        if (key_if_any(dict, "/Filter").isNull()) {
            // Written as it is, whatever a damaged file's /Length said of it.
            obj.setFilterOnWrite(false);
            return;
        }
        // A filter is dropped only from data that are really empty.
        if (stored_empty(obj))
            write_as_empty(obj);
    } catch (...) {
        // A stream that cannot be read is the writer's to report; it is left as it is.
    }
}

void write_empty_streams_unfiltered(const std::vector<QPDFObjectHandle>& objects)
{
    for (const QPDFObjectHandle& obj : objects)
        write_empty_stream_unfiltered(obj);
}

namespace {

// Each stream `from` reaches, once, given to `each`: not another page, nor the page tree of
// a page `from` is.
template <typename Each>
void each_stream_reached(QPDFObjectHandle from, object_flags& looked_at, Each each)
{
    const auto is_page = [](QPDFObjectHandle& obj) {
        return obj.isDictionary() && key_if_any(obj, "/Type").isNameAndEquals("/Page");
    };
    try {
        const bool top_page = is_page(from);
        std::vector<QPDFObjectHandle> todo{from};
        bool top = true;
        while (!todo.empty()) {
            QPDFObjectHandle obj = std::move(todo.back());
            todo.pop_back();
            if (obj.isIndirect()) {
                if (looked_at.has(obj.getObjGen()) || (!top && is_page(obj)))
                    continue;
                looked_at.add(obj.getObjGen());
            }
            const bool walking_top_page = top && top_page;
            top = false;
            if (obj.isStream()) {
                each(obj);
                obj = obj.getDict();
            }
            const auto take = [&](QPDFObjectHandle& value) {
                if (value.isIndirect() || value.isDictionary() || value.isArray())
                    todo.push_back(value);
            };
            if (obj.isDictionary()) {
                for (auto& [key, value] : obj.getDictAsMap())
                    if (!(walking_top_page && key == "/Parent"))
                        take(value);
            } else if (obj.isArray()) {
                for (QPDFObjectHandle& item : obj.getArrayAsVector())
                    take(item);
            }
        }
    } catch (...) {
        // What cannot be read is the writer's to report; what it reached so far is mended.
    }
}

} // namespace

void unfilter_copied_empty_streams(QPDF& out, QPDFObjectHandle original, object_flags& looked_at)
{
    each_stream_reached(original, looked_at, [&](QPDFObjectHandle stream) {
        // An object of `out` itself (its input's own document) is written as the document
        // writer writes it.
        if (stream.getOwningQPDF() == &out)
            write_empty_stream_unfiltered(stream);
        else if (stored_empty(stream))
            write_as_empty(out.copyForeignObject(stream));
    });
}

void unfilter_empty_copies(QPDFObjectHandle copy, object_flags& looked_at)
{
    each_stream_reached(copy, looked_at, [](QPDFObjectHandle stream) {
        try {
            if (stream.getRawStreamData()->getSize() == 0)
                write_as_empty(stream);
        } catch (...) {
            // A stream that cannot be read is the writer's to report; it is left as it is.
        }
    });
}

} // namespace engine::detail
