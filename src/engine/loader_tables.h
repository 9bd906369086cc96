#pragma once
// The dynamic loader's tables of the program and of its libraries, resident since the start.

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

} // namespace engine
