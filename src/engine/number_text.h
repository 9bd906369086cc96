#pragma once
// Numbers as content-stream text, and page numbers as a sentence names them.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

// Page numbers as a sentence names them: "1", "1 and 3", "1, 3 and 4".
std::string page_list(const std::vector<int>& pages);
// The same after "Page " or "Pages ": "Page 1", "Pages 1 and 3".
std::string pages_text(const std::vector<int>& pages);
// "Page 1 is kept as the input has it", "Pages 1 and 3 are kept as the input has them".
std::string pages_kept_text(const std::vector<int>& pages);

// A number as content-stream text: at most 4 decimals, no trailing zeros, no "-0".
std::string num(double v);
// Appends num(v) and one blank.
void put(std::string& out, double v);
// The room format_num needs.
inline constexpr std::size_t num_capacity = 64;
// Writes num(v) into buf (num_capacity chars) without allocating; returns its length.
std::size_t format_num(char* buf, double v);

// An operator line of up to six numbers built on the stack: "n1 n2 ... op".
class number_line {
public:
    void add(double v)
    {
        if (count_ == max_numbers)
            return;
        ++count_;
        length_ += format_num(text_ + length_, v);
        text_[length_++] = ' ';
    }
    // The line with `op` (at most 7 characters) after the numbers.
    std::string_view with(std::string_view op)
    {
        const std::size_t n = std::min(op.size(), std::size_t{7});
        op.copy(text_ + length_, n);
        return {text_, length_ + n};
    }

private:
    static constexpr std::size_t max_numbers = 6;
    char text_[max_numbers * (num_capacity + 1) + 8];
    std::size_t length_ = 0;
    std::size_t count_ = 0;
};

} // namespace engine::detail
