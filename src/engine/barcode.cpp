/*
 * Turns data into a symbol of plain shapes through Zint, which is loaded at run time, and keeps
 * recent symbols in a cache. A lookup in the cache builds a key from the symbology, options and
 * data; on a miss it calls the free encode(), stores the result in front and drops entries from
 * the back until the budget is met. The free encode() reports failures in the symbol's error
 * fields, and copies what it needs before the generator is deleted.
 */
#include "engine/barcode.h"

#include "engine/shared_library.h"

#include <zint.h>

#include <atomic>
#include <climits>
#include <string>

namespace engine::barcode {

namespace {
std::atomic<std::size_t> made{0};

// What a symbol holds, roughly, in bytes.
std::size_t held_bytes(const symbol& s)
{
    std::size_t n = sizeof(symbol) + s.error_text.capacity() + s.bars.capacity() * sizeof(bar) +
                    s.hexagons.capacity() * sizeof(hexagon) + s.circles.capacity() * sizeof(circle);
    for (const text& t : s.texts)
        n += sizeof(text) + t.utf8.capacity();
    return n;
}

// An unset option is written as "-", which keeps it apart from one set to 0. Symbology 58 with
// only option1 = 2 and data "AB" gives the key "58,2,-,-,AB"; the data comes last, so commas in it
// cannot be confused with the separators.
void put_option(std::string& key, const std::optional<int>& option)
{
    key += option ? std::to_string(*option) : std::string("-");
    key += ',';
}

// Zint, opened the first time a barcode is made (few runs make one); never closed.
struct zint_library {
    // decltype only needs the declarations in zint.h, so naming the functions here does not link
    // the program to Zint.
    decltype(&ZBarcode_Create) create = nullptr;
    decltype(&ZBarcode_Encode_and_Buffer_Vector) encode_and_buffer_vector = nullptr;
    decltype(&ZBarcode_Delete) destroy = nullptr;
    std::string error; // why it cannot be used; empty when it can
};

const zint_library& zint_functions()
{
    // Initialised once, even when several threads arrive together. A failure to load is kept as
    // well and is not tried again.
    static const zint_library opened = [] {
        zint_library zint;
        shared_library library(VEXA_ZINT_LIBRARY);
        library.find("ZBarcode_Create", zint.create);
        library.find("ZBarcode_Encode_and_Buffer_Vector", zint.encode_and_buffer_vector);
        library.find("ZBarcode_Delete", zint.destroy);
        zint.error = library.error();
        return zint;
    }();
    return opened;
}
} // namespace

std::size_t encodings()
{
    return made.load();
}

const symbol& symbol_cache::encode(int symbology, std::string_view data, const options& settings)
{
    std::string key = std::to_string(symbology) + ',';
    put_option(key, settings.option1);
    put_option(key, settings.option2);
    put_option(key, settings.option3);
    key += data;
    if (const auto found = index_.find(key); found != index_.end()) {
        // Splicing moves the list node itself, so the iterator and the key view held in the index
        // stay valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return entries_.front().value;
    }
    entry e;
    // Symbols with an error are kept too, so bad data met again is answered from the cache.
    e.value = barcode::encode(symbology, data, settings);
    // Reckoned before the key is moved away on the next line.
    e.bytes = held_bytes(e.value) + 2 * key.size() + 64;
    e.key = std::move(key);
    entries_.push_front(std::move(e));
    // The index holds a view of the key, so it must be taken from the entry in its final place in
    // the list, not from the local string.
    index_.emplace(entries_.front().key, entries_.begin());
    held_ += entries_.front().bytes;
    // The one just made stays, whatever its size.
    while (held_ > budget_ && entries_.size() > 1) {
        held_ -= entries_.back().bytes;
        // Erased before the entry goes, as the index's key points into it.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return entries_.front().value;
}

symbol encode(int symbology, std::string_view data, const options& settings)
{
    symbol out;
    if (data.empty()) {
        out.error = ZINT_ERROR_INVALID_DATA;
        out.error_text = "No input data";
        return out;
    }
    // Zint takes the length as an int, so this keeps the cast below from overflowing.
    if (data.size() > INT_MAX) {
        out.error = ZINT_ERROR_TOO_LONG;
        out.error_text = "Input too long";
        return out;
    }
    const zint_library& zint = zint_functions();
    if (!zint.error.empty()) {
        out.error = ZINT_ERROR_ENCODING_PROBLEM;
        out.error_text = "The barcode library cannot be loaded: " + zint.error;
        return out;
    }
    // Counts attempts, including data Zint then refuses; input turned away above is not counted.
    ++made;
    zint_symbol* generator = zint.create();
    if (!generator) {
        out.error = ZINT_ERROR_MEMORY;
        out.error_text = "Insufficient memory for the barcode generator";
        return out;
    }
    generator->symbology = symbology;
    generator->input_mode = UNICODE_MODE;
    // An option left unset keeps the value the new generator came with.
    if (settings.option1)
        generator->option_1 = *settings.option1;
    if (settings.option2)
        generator->option_2 = *settings.option2;
    if (settings.option3)
        generator->option_3 = *settings.option3;

    out.error = zint.encode_and_buffer_vector(generator, reinterpret_cast<const unsigned char*>(data.data()),
                                              static_cast<int>(data.size()), 0);
    out.error_text = generator->errtxt;
    // Results below ZINT_ERROR are warnings at worst and still have shapes to copy.
    if (out.error < ZINT_ERROR && generator->vector) {
        const zint_vector& vector = *generator->vector;
        out.rows = generator->rows;
        out.columns = generator->width;
        out.width = vector.width;
        out.height = vector.height;
        // Zint's y runs downwards from the top edge; ours runs upwards from the bottom one.
        const double top = vector.height;
        // A bar's y moves from its top edge to its bottom one: in a symbol 50 high, a bar at y 0
        // with height 40 gets 50 - 0 - 40 = 10. The other shapes are placed by a point, so only
        // that point is turned.
        for (const zint_vector_rect* r = vector.rectangles; r; r = r->next)
            out.bars.push_back({r->x, top - r->y - r->height, r->width, r->height});
        for (const zint_vector_hexagon* h = vector.hexagons; h; h = h->next)
            out.hexagons.push_back({h->x, top - h->y, h->diameter, h->rotation});
        for (const zint_vector_circle* c = vector.circles; c; c = c->next)
            out.circles.push_back({c->x, top - c->y, c->diameter, c->width, c->colour != 0});
        for (const zint_vector_string* s = vector.strings; s; s = s->next)
            out.texts.push_back(
                {s->x, top - s->y, s->fsize, s->width, s->halign, std::string(reinterpret_cast<const char*>(s->text))});
    }
    // Frees the vector and its lists as well; the shapes and strings in `out` are copies.
    zint.destroy(generator);
    return out;
}

} // namespace engine::barcode
