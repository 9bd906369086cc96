#pragma once
// Barcodes through Zint's vector output.
//
// The symbol comes back in the generator's own units with y running UPWARDS from the
// bottom edge of the symbol's box (Zint's own y runs downwards; it is turned here, once),
// so a caller draws each bar at (x, y) with PDF's coordinates and nothing comes out
// mirrored.
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::barcode {

/// The symbologies the program uses, by their Zint numbers.
enum symbology : int {
    interleaved_2_of_5 = 3,
    code39 = 8,
    ean13 = 13,
    code128 = 20,
    upca = 34,
    pdf417 = 55,
    qr_code = 58,
    data_matrix = 71,
};

struct bar { // a dark rectangle; (x, y) is its lower-left corner
    double x = 0, y = 0, width = 0, height = 0;
};
struct hexagon { // a dark hexagon centred on (x, y)
    double x = 0, y = 0, diameter = 0;
    int rotation = 0;
};
struct circle { // a disc (width 0) or ring centred on (x, y); light when `light`
    double x = 0, y = 0, diameter = 0, width = 0;
    bool light = false;
};
struct text { // human-readable text; (x, y) is the baseline point
    double x = 0, y = 0, font_size = 0, width = 0;
    int align = 0; // where x lies on the text: 0 centre, 1 left end, 2 right end
    std::string utf8;
};

struct options {
    std::optional<int> option1; // e.g. the QR Code error-correction level 1 to 4
    std::optional<int> option2;
    std::optional<int> option3; // e.g. 100 for square Data Matrix symbols only
};

struct symbol {
    int error = 0;          // Zint's result: 0 fine, 1-4 warnings, 5 and up errors
    std::string error_text; // Zint's message for a warning or an error
    int rows = 0;           // symbol height in modules (rows) as Zint reports it
    int columns = 0;        // symbol width in modules
    double width = 0;       // the vector's whole width and height, text and margins included
    double height = 0;
    std::vector<bar> bars;
    std::vector<hexagon> hexagons;
    std::vector<circle> circles;
    std::vector<text> texts;

    bool ok() const { return error < 5; }
};

/// Encodes UTF-8 data. Bad data gives a symbol with error >= 5, Zint's message in
/// error_text and no shapes.
symbol encode(int symbology, std::string_view data, const options& settings = {});

/// How many symbols encode() has made in this process (for tests of the caches).
std::size_t encodings();

/// The symbols a run has encoded, by symbology, options and data, so that a value met again
/// is not encoded again. Holds at most `budget` bytes of symbols; past that, those used
/// least lately go first.
class symbol_cache {
public:
    explicit symbol_cache(std::size_t budget = std::size_t{16} << 20) : budget_(budget) {}
    symbol_cache(const symbol_cache&) = delete;
    symbol_cache& operator=(const symbol_cache&) = delete;

    /// As encode(); the symbol stays valid until the next call.
    const symbol& encode(int symbology, std::string_view data, const options& settings = {});

private:
    struct entry {
        std::string key;
        symbol value;
        std::size_t bytes = 0;
    };
    std::size_t budget_;
    std::size_t held_ = 0;
    std::list<entry> entries_; // the latest used first
    std::unordered_map<std::string_view, std::list<entry>::iterator> index_; // views of the keys
};

} // namespace engine::barcode
