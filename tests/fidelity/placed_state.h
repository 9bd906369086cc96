#pragma once
// A page that relies on the initial graphics state (default black text and fills, 1 pt
// default strokes), and two ways to see whether an output shows it as it is: a reading of
// the output's content streams (what state the page's operators find, and whether the
// tool's own state stays inside q ... Q) and its pixels against the input's.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fidelity_test {

// The fixture's page size and the text that marks its content.
inline constexpr double page_w = 200, page_h = 150;
inline constexpr const char* marker = "(Default state)";

// Writes the fixture: `pages` pages of page_w x page_h, each drawing with the initial state.
std::filesystem::path make_default_state_pdf(const std::filesystem::path& file, int pages = 1);

// A 400 x 300 pt sheet that places the fixture as a form XObject (/Fx) with `content`.
std::filesystem::path make_sheet_pdf(const std::filesystem::path& file, const std::string& content);

// What a reading of one output found.
struct state_reading {
    int placed = 0;                     // times the fixture's content was drawn
    std::vector<std::string> leaks;     // state the fixture's operators found changed
    std::vector<std::string> unbracketed; // the tool's own state set outside q ... Q
    std::string error;                  // the file could not be read
};

// Reads every page of `file`: each stream or form holding the fixture's content is run with
// the state in force where it is drawn, and every painting operator of it must find the
// initial graphics state (the matrix and the clip aside); the tool's own operators that set
// graphics or text state at the top level of a page (outside any q ... Q) are noted too.
state_reading read_placed_state(const std::filesystem::path& file);

// Where the fixture shows on an output page: the first placement found, as the corners of
// the fixture's page box in output page space (upright placements only).
struct placement {
    int page = 0; // output page, from 1
    double left = 0, bottom = 0, right = 0, top = 0;
    // Fixture page space -> output page space (a b c d e f).
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
std::optional<placement> first_placement(const std::filesystem::path& file);

// Renders the output page that shows the fixture first and the input (CMYK, colour
// management off), the input at the placement's scale and read through the placement's
// matrix (so turned placements compare too), and compares the ink of each plate over the
// placed page, in total and in blocks of it; empty when they agree, else what differs.
std::string compare_placed_pixels(const std::filesystem::path& output, const std::filesystem::path& input);

} // namespace fidelity_test
