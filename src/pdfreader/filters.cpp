#include "pdfreader/filters.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <zlib.h>

#include "pdfreader/text_helpers.h"
#include "pdfreader/zlib_inflate.h"

namespace pdf_reader {

std::string inflate_stream(std::string_view data, int64_t limit, bool* truncated)
{
    inflated out = inflate_bounded(data, static_cast<std::size_t>(std::max<int64_t>(limit, 0)));
    if (truncated)
        *truncated = out.how == inflated::end::over_limit;
    return std::move(out.data);
}

std::string deflate_stream(std::string_view data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

namespace {

std::string encode85(std::string_view bytes, bool use_z)
{
    std::string out;
    out.reserve(bytes.size() / 4 * 5 + 5);
    const std::size_t pad = (4 - bytes.size() % 4) % 4;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t value = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const unsigned char b = i + j < bytes.size() ? static_cast<unsigned char>(bytes[i + j]) : 0;
            value = (value << 8) | b;
        }
        const bool last_padded = pad > 0 && i + 4 >= bytes.size();
        if (use_z && value == 0 && !last_padded) {
            out.push_back('z');
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>(value % 85 + 33);
            value /= 85;
        }
        out.append(digits, 5);
    }
    out.resize(out.size() - pad);
    return out;
}

} // namespace

std::string ascii85_encode_block(std::string_view bytes)
{
    return encode85(bytes, true);
}

std::string ascii85_encode(std::string_view text)
{
    return encode85(text, false);
}

std::string ascii85_decode_block(std::string_view digits, int64_t limit)
{
    std::string out;
    std::size_t i = 0;
    while (i < digits.size() && static_cast<int64_t>(out.size()) < limit) {
        if (digits[i] == 'z') {
            out.append(4, '\0');
            ++i;
            continue;
        }
        const std::size_t n = std::min<std::size_t>(5, digits.size() - i);
        uint64_t value = 0;
        for (std::size_t k = 0; k < 5; ++k) {
            const unsigned char c = k < n ? static_cast<unsigned char>(digits[i + k]) : 'u';
            value = value * 85 + (static_cast<uint64_t>(c) - 33u);
        }
        // Characters below "!" wrap around and values above 32 bits are no
        // group at all: decoding ends there.
        if (value > 0xFFFFFFFFull)
            break;
        const std::size_t keep = n == 5 ? 4 : n - 1;
        for (std::size_t k = 0; k < keep; ++k)
            out.push_back(static_cast<char>((value >> (24 - 8 * k)) & 0xFF));
        i += n;
    }
    if (static_cast<int64_t>(out.size()) > limit)
        out.resize(static_cast<std::size_t>(limit));
    return out;
}

std::string ascii85_decode(std::string_view text, int64_t limit)
{
    std::string_view body = text;
    if (body.substr(0, 2) == "<~")
        body.remove_prefix(2);
    if (body.size() >= 2 && body.substr(body.size() - 2) == "~>")
        body.remove_suffix(2);
    return ascii85_decode_block(remove_chars(body, "\r\n"), limit);
}

std::string hex_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 2);
    int high = -1;
    for (char c : text) {
        if (c == '>')
            break;
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        out.push_back(static_cast<char>(high * 16));
    return out;
}

std::string lzw_decode(std::string_view data, int64_t limit, bool* truncated, bool early_change)
{
    // The last index of the table at which codes grow a bit wider (or stop growing).
    const int early = early_change ? 1 : 0;
    if (truncated)
        *truncated = false;
    std::string out;
    std::vector<std::string> table;
    const uint64_t total_bits = static_cast<uint64_t>(data.size()) * 8;
    uint64_t bit = 0;
    int width = 9;
    auto read_code = [&](int bits, int& code) {
        if (total_bits - bit < static_cast<uint64_t>(bits))
            return false;
        code = 0;
        for (int k = 0; k < bits; ++k, ++bit) {
            const unsigned char byte = static_cast<unsigned char>(data[bit / 8]);
            code = (code << 1) | ((byte >> (7 - bit % 8)) & 1);
        }
        return true;
    };
    auto reset = [&] {
        table.clear();
        for (int b = 0; b < 256; ++b)
            table.emplace_back(1, static_cast<char>(b));
        table.emplace_back();
        table.emplace_back();
        width = 9;
    };
    auto emit = [&](const std::string& s) {
        const std::size_t room = static_cast<std::size_t>(limit) - std::min<std::size_t>(out.size(), limit);
        out.append(s, 0, std::min(room, s.size()));
        if (s.size() > room) {
            if (truncated)
                *truncated = true;
            return false;
        }
        return true;
    };
    reset();
    bool need_first = true;
    bool growth = false;
    // What the previous code stood for: its entry, or, for a code beyond the table, the
    // string it was read as (such a code has no entry of its own to read back).
    std::string prev;
    char first_byte = 0;
    int code = 0;
    while (read_code(width, code)) {
        if (code == 256) {
            reset();
            need_first = true;
            continue;
        }
        if (code == 257)
            break;
        const int last_index = static_cast<int>(table.size()) - 1;
        if (need_first) {
            if (code > last_index)
                break; // a first code must name a single byte
            if (!emit(table[code]))
                break;
            prev = table[code];
            first_byte = table[code][0];
            growth = true;
            need_first = false;
            continue;
        }
        // A code beyond the table is the previous string and its first byte, as the code
        // being defined is; the decoder takes any code.
        const std::string s = code > last_index ? prev + first_byte : table[code];
        if (s.empty())
            break;
        if (!emit(s))
            break;
        first_byte = s[0];
        if (growth) {
            table.push_back(prev + first_byte);
            const int new_last = static_cast<int>(table.size()) - 1;
            if (new_last >= 2047 - early)
                width = 12;
            else if (new_last >= 1023 - early)
                width = 11;
            else if (new_last >= 511 - early)
                width = 10;
            if (new_last >= 4095 - early)
                growth = false;
        }
        prev = s;
    }
    return out;
}

std::string run_length_decode(std::string_view data, int64_t limit, bool* truncated)
{
    const std::size_t room = static_cast<std::size_t>(std::max<int64_t>(limit, 0));
    bool cut = false;
    std::string out;
    std::size_t i = 0;
    while (i < data.size()) {
        const auto length = static_cast<unsigned char>(data[i++]);
        if (length == 128)
            break;
        const bool copy = length < 128;
        if (!copy && i == data.size())
            break;
        const std::size_t n = copy ? std::min<std::size_t>(std::size_t{length} + 1, data.size() - i)
                                   : 257 - std::size_t{length};
        if (n > room - out.size()) {
            cut = true;
            break;
        }
        if (copy) {
            out.append(data.substr(i, n));
            i += n;
        } else {
            out.append(n, data[i++]);
        }
    }
    if (truncated)
        *truncated = cut;
    return out;
}

namespace {

// The bytes of one row (at most `most`: a row longer than the data is cut to them).
std::size_t row_bytes(const predictor_rows& rows, std::size_t most)
{
    const uint64_t bits = uint64_t{rows.columns} * rows.colors * rows.bits;
    return static_cast<std::size_t>(std::min<uint64_t>((bits + 7) / 8, most));
}

unsigned char paeth(unsigned char left, unsigned char up, unsigned char up_left)
{
    const int p = int{left} + int{up} - int{up_left};
    const int a = std::abs(p - int{left}), b = std::abs(p - int{up}), c = std::abs(p - int{up_left});
    return a <= b && a <= c ? left : b <= c ? up : up_left;
}

std::string undo_png(std::string_view data, const predictor_rows& rows)
{
    const std::size_t size = row_bytes(rows, data.size());
    const std::size_t step = std::max<std::size_t>(1, (std::size_t{rows.colors} * rows.bits + 7) / 8);
    std::string out;
    out.reserve(data.size());
    std::string above(size, '\0');
    for (std::size_t at = 0; at < data.size(); at += size + 1) {
        const auto type = static_cast<unsigned char>(data[at]);
        std::string row(data.substr(at + 1, size));
        for (std::size_t k = 0; k < row.size(); ++k) {
            const auto left = static_cast<unsigned char>(k >= step ? row[k - step] : 0);
            const auto up = static_cast<unsigned char>(above[k]);
            const auto up_left = static_cast<unsigned char>(k >= step ? above[k - step] : 0);
            unsigned char add = 0;
            switch (type) {
            case 1: add = left; break;
            case 2: add = up; break;
            case 3: add = static_cast<unsigned char>((int{left} + int{up}) / 2); break;
            case 4: add = paeth(left, up, up_left); break;
            default: break;
            }
            row[k] = static_cast<char>(static_cast<unsigned char>(row[k]) + add);
        }
        out += row;
        above.replace(0, row.size(), row);
    }
    return out;
}

std::string undo_tiff(std::string_view data, const predictor_rows& rows)
{
    const std::size_t size = row_bytes(rows, data.size());
    const uint32_t bits = rows.bits;
    const uint32_t mask = bits >= 16 ? 0xFFFF : (1u << bits) - 1;
    std::string out(data);
    for (std::size_t at = 0; size > 0 && at < out.size(); at += size) {
        unsigned char* row = reinterpret_cast<unsigned char*>(out.data() + at);
        const std::size_t samples = std::min<std::size_t>(std::min(size, out.size() - at) * 8 / bits,
                                                          std::size_t{rows.columns} * rows.colors);
        const auto get = [&](std::size_t i) -> uint32_t {
            if (bits == 16)
                return (uint32_t{row[2 * i]} << 8) | row[2 * i + 1];
            const std::size_t bit = i * bits;
            return (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
        };
        const auto set = [&](std::size_t i, uint32_t v) {
            if (bits == 16) {
                row[2 * i] = static_cast<unsigned char>(v >> 8);
                row[2 * i + 1] = static_cast<unsigned char>(v);
                return;
            }
            const std::size_t bit = i * bits;
            const unsigned shift = 8 - bits - bit % 8;
            row[bit / 8] = static_cast<unsigned char>((row[bit / 8] & ~(mask << shift)) | ((v & mask) << shift));
        };
        for (std::size_t i = rows.colors; i < samples; ++i)
            set(i, get(i) + get(i - rows.colors));
    }
    return out;
}

} // namespace

std::string undo_predictor(std::string_view data, const predictor_rows& rows)
{
    const bool bits = rows.bits == 1 || rows.bits == 2 || rows.bits == 4 || rows.bits == 8 || rows.bits == 16;
    if (!bits || rows.colors == 0 || rows.columns == 0)
        return std::string(data);
    if (rows.predictor >= 10 && rows.predictor <= 15)
        return undo_png(data, rows);
    if (rows.predictor == 2)
        return undo_tiff(data, rows);
    return std::string(data);
}

const std::vector<std::string>& filter_names()
{
    static const std::vector<std::string> names{"FlateDecode", "ASCIIHexDecode", "ASCII85Decode", "LZWDecode"};
    return names;
}

namespace {
std::atomic<bool> warned{false};
}

void clear_filter_warned()
{
    warned = false;
}

bool filter_warned()
{
    return warned;
}

std::optional<std::string> decode_stream_filter(std::string_view data, std::string_view filter,
                                                std::vector<std::string>* messages, int64_t limit)
{
    if (equals_ci(filter, "FlateDecode"))
        return inflate_stream(data, limit);
    if (equals_ci(filter, "ASCIIHexDecode"))
        return hex_decode(data);
    if (equals_ci(filter, "ASCII85Decode"))
        return ascii85_decode(data, limit);
    if (equals_ci(filter, "LZWDecode")) {
        if (!warned.exchange(true) && messages)
            messages->push_back("This PDF uses a filter that is supported but not fully tested.\rPlease check output.");
        return lzw_decode(data, limit);
    }
    return std::nullopt;
}

} // namespace pdf_reader
