// Small PDF objects the engine makes and reads: numbers, boxes, copies from inputs.
#include "engine/engine_state.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace engine::detail {

QPDFObjectHandle real(double v)
{
    // QUtil::double_to_string with its default of six decimals: a fixed-point conversion
    // ("%.6f" is what the stream's conversion comes to, and to_chars with a precision is
    // exactly that conversion, without printf's cost), then trailing zeros and a trailing
    // point dropped.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    if (ec != std::errc() || !std::isfinite(v))
        return QPDFObjectHandle::newReal(v);
    int n = static_cast<int>(end - text);
    while (n > 1 && text[n - 1] == '0')
        --n;
    if (n > 1 && text[n - 1] == '.')
        --n;
    return QPDFObjectHandle::newReal(std::string(text, static_cast<std::size_t>(n)));
}

QPDFObjectHandle document_state::box_number(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (const auto& [known, number] : box_numbers)
        if (known == bits)
            return number;
    QPDFObjectHandle number = real(v);
    constexpr std::size_t kept = 8;
    if (box_numbers.size() < kept)
        box_numbers.emplace_back(bits, number);
    else
        box_numbers[next_box_number++ % kept] = {bits, number};
    return number;
}

QPDFObjectHandle rect_array(const rect& r)
{
    return QPDFObjectHandle::newArray({real(r.left), real(r.bottom), real(r.right), real(r.top)});
}

QPDFObjectHandle copy_in(QPDF& out, QPDF& in, QPDFObjectHandle obj)
{
    if (obj.isNull())
        return QPDFObjectHandle::newNull();
    if (!obj.isIndirect() && obj.isScalar())
        return obj.shallowCopy(); // a value of its own, as the file has it
    if (!obj.isIndirect())
        obj = in.makeIndirectObject(obj);
    return &out == &in ? obj : out.copyForeignObject(obj);
}

QPDFObjectHandle key_if_any(QPDFObjectHandle dict, const std::string& key)
{
    return dict.hasKey(key) ? dict.getKey(key) : QPDFObjectHandle::newNull();
}

std::optional<rect> rect_of(QPDFObjectHandle box)
{
    if (!box.isRectangle())
        return std::nullopt;
    auto r = box.getArrayAsRectangle();
    return rect{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
}

double user_unit_of(QPDFObjectHandle page)
{
    // Asked for only where it is: almost no page has one, and qpdf makes a null object with
    // a description of its own for every key looked up that is not there.
    static const std::string key = "/UserUnit";
    QPDFObjectHandle u = page.isDictionary() ? key_if_any(page, key) : QPDFObjectHandle::newNull();
    double value = 1;
    if (!u.getValueAsNumber(value) || !(value > 0) || !std::isfinite(value))
        return 1;
    return value;
}

} // namespace engine::detail
