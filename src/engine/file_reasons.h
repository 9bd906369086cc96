#pragma once
// Why a file cannot be read, or an older file cannot be replaced, in the words the user is
// told after the file's name: a shop that is told "permission is denied" asks for access,
// one told "the file is damaged" asks its customer for a new file.
#include <filesystem>
#include <string>
#include <system_error>

namespace engine {

/// Why `file` cannot be opened for reading as a file, or empty when it can: "the file does
/// not exist", "it is a folder, not a file", "permission to read it is denied", else the
/// system's reason. Checked by opening it, as the user running the program.
std::string unreadable_reason(const std::filesystem::path& file);

/// What stands in the way of a new file taking the place of `target`.
enum class replace_block {
    none,          // nothing there, or a file that may be replaced
    folder,        // a folder (or something else that is no file) has the name
    read_only,     // a file marked read-only (no one may write it): a file the shop keeps
    folder_locked, // the user may not change the folder it is in
};

replace_block what_blocks_replacing(const std::filesystem::path& target);

/// The system's reason `why` in the words told after a file's name: a full disk, denied
/// permission, a read-only disk, a folder in the way said plainly; any other in the
/// system's own words. No full stop.
std::string refusal_words(std::error_code why);

} // namespace engine
