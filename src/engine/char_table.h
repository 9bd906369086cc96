#pragma once
// A value for each character of the Basic Multilingual Plane, kept in blocks of 256
// characters, each made when a character of it is first given a value: a text of a few
// characters takes a few KiB, not the 256 KiB of a flat table of every character (one for
// each face read and each font embedded, all of it written when it was made).
#include <array>
#include <memory>

namespace engine::detail {

template <class T, T none>
class char_table {
public:
    // The value of `c` (below 0x10000), or `none` when it was given none.
    T get(char32_t c) const
    {
        const auto& block = blocks_[(c >> 8) & 0xFF];
        return block ? (*block)[c & 0xFF] : none;
    }
    void set(char32_t c, T value)
    {
        auto& block = blocks_[(c >> 8) & 0xFF];
        if (!block) {
            block = std::make_unique<std::array<T, 256>>();
            block->fill(none);
        }
        (*block)[c & 0xFF] = value;
    }

private:
    std::array<std::unique_ptr<std::array<T, 256>>, 256> blocks_;
};

} // namespace engine::detail
