#pragma once
// The system's fonts through fontconfig: the family list, matching a family and style bits to
// an installed font file, and the default-font rule. Only fonts that can be embedded as
// subsets (TrueType and CFF/OpenType outlines) are listed and matched.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One family of the system and the style names of its faces (as fontconfig names them).
struct system_font {
    std::string family;
    std::vector<std::string> styles;
};

// Every family once, sorted without regard to letter case; names beginning with "." are left out.
std::vector<system_font> system_fonts();

// The family names of system_fonts().
std::vector<std::string> system_font_family_names();

// The installed family that a name stands for: the family itself, or the family fontconfig's
// configuration puts in its place (an alias such as Helvetica -> Nimbus Sans, or a
// metric-compatible substitute such as Arial -> Liberation Sans). nullopt when fontconfig
// would only fall back to a generic default.
std::optional<std::string> installed_family(std::string_view name);

// Helvetica if the system lists a family of exactly that name, else Arial, else Courier,
// else the first system family. Empty when the system has no usable font.
std::string default_font_family();

// The font style bits of the callers: 1 italic, 4 underline, 8 strike-out, 16 vertical,
// 32 double underline; width class in bits 8-11 (1 ultra-condensed .. 5 normal .. 9
// ultra-expanded, 0 = normal); weight from bit 20 on (100..1000, 0 = regular).
int style_weight(std::int64_t style);      // 400 when none is given
int style_width_class(std::int64_t style); // 5 when none is given
bool style_italic(std::int64_t style);

// An installed font file chosen for a family and style.
struct font_file {
    std::filesystem::path path;
    int index = 0;       // face index inside a collection
    std::string family;  // the family that was matched
    std::string style;   // its style name
    int weight = 400;    // OpenType weight of the face
    bool italic = false; // the face is italic or oblique
};

// The font for a family and style bits. A family that is not installed is replaced by the
// default-font rule; nullopt (with a reason in *error) only when no usable font exists.
std::optional<font_file> match_font(std::string_view family, std::int64_t style, std::string* error = nullptr);

} // namespace engine
