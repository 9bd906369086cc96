#pragma once
// The dynamic loader's tables of the program and of its libraries, and the code of the
// libraries those bring, resident since the start.

namespace engine {

/// Lets go of the resident pages of the dynamic loader's tables of the program and of
/// every library it has loaded: each object's first, read-only segment, which holds its
/// symbols, their names and hashes and its relocations. The loader reads all of them
/// while it loads the libraries and resolves their references (about a seventh of what a
/// start holds); afterwards only a library opened later or a function called for the
/// first time reads a few of them again. These segments are never written, so every
/// page holds what its file holds: the system reads a page back from the file when it is
/// next used, as after it has reclaimed memory, and nothing the program does changes.
/// Does nothing while a debugger is attached. Returns the number of objects whose tables
/// were let go of.
int release_loader_tables();

/// For the end of the start-up: release_loader_tables(), and the code and constants of the
/// libraries the program is not linked with itself, those its libraries bring (GnuTLS
/// under qpdf; ICU, GLib, the GL and X libraries and what they bring under Qt): they ran
/// while the libraries were set up, and what of them runs afterwards is little and is read
/// back at its first use. A library the program names among its needed ones only to order
/// the loader's symbol search (cmake/VexaSymbolSearch.cmake) counts as one its libraries
/// bring. Returns the number of objects that let go of pages.
int release_start_up_code();

/// Lets go of the code and constants of the loaded library whose file name begins with
/// `name` (as release_start_up_code() does for those its libraries bring), for a library
/// that runs once in a while for a moment and is done (HarfBuzz's subsetter, once a
/// document's fonts are embedded): its pages are read back from the file at its next use.
/// Returns whether it let go of pages.
bool release_library_code(const char* name);

} // namespace engine
