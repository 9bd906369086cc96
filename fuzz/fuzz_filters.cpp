// Each stream filter and the predictors; the first byte picks one. Encoders must round-trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfreader/filters.h"

// The first byte modulo 9 picks the case and is not part of the input: a first byte of 16 gives 16
// % 9 = 7, the predictor rows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    constexpr int64_t limit = 4 << 20;
    using namespace pdf_reader;
    switch (data[0] % 9) {
    case 0: inflate_stream(input, limit); break;
    case 1: lzw_decode(input, limit); break;
    case 2:
        ascii85_decode_block(input, limit);
        if (ascii85_decode_block(ascii85_encode_block(input), limit) != input)
            std::abort();
        break;
    case 3:
        ascii85_decode(input, limit);
        if (ascii85_decode(ascii85_encode(input), limit) != input)
            std::abort();
        break;
    case 4: hex_decode(input); break;
    case 5:
        // The inflated output stops at the limit of 4 << 20 = 4194304 bytes, so a longer input is
        // compared by its first 4194304 bytes.
        if (inflate_stream(deflate_stream(input), limit) != input.substr(0, limit))
            std::abort();
        break;
    case 6: run_length_decode(input, limit); break;
    case 7: {
        // The rows' parameters from the first bytes, some of them such as no reader takes.
        if (input.size() < 4)
            break;
        predictor_rows rows;
        rows.predictor = static_cast<unsigned char>(input[0]) % 16;
        rows.colors = static_cast<unsigned char>(input[1]) % 5;
        // The shift of 0 to 5 gives 1, 2, 4, 8, 16 or 32 bits.
        rows.bits = 1u << (static_cast<unsigned char>(input[2]) % 6);
        rows.columns = static_cast<unsigned char>(input[3]) * 97u;
        // The bound counts the four parameter bytes too, so the rows may come out at most four
        // bytes longer than they went in.
        if (undo_predictor(input.substr(4), rows).size() > input.size())
            std::abort();
        break;
    }
    default: {
        const std::size_t cut = input.find('\n');
        const std::string name = input.substr(0, cut);
        // The filter's name ends at the first newline; with no newline the whole input is the name
        // and the data is empty.
        decode_stream_filter(cut == std::string::npos ? std::string() : input.substr(cut + 1), name, nullptr, limit);
        break;
    }
    }
    return 0;
}
