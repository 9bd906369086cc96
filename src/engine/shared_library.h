#pragma once
// A shared library that the program opens the first time it needs it, rather than linking
// it: every library linked is loaded, relocated and set up at each start of the program,
// whether the run uses it or not. Opened libraries are never closed.
#include "engine/loader_tables.h"

#include <mutex>
#include <string>

namespace engine {

class shared_library {
public:
    /// Opens `file`: a name the dynamic loader searches for (a library's SONAME) or a path.
    explicit shared_library(const char* file);

    bool is_open() const { return handle_ != nullptr; }
    /// Why the library, or the first entry point asked for, could not be found.
    const std::string& error() const { return error_; }

    /// Sets `entry` to the library's entry point `name`; nullptr, with the reason kept in
    /// error(), when there is none.
    template <typename F>
    void find(const char* name, F& entry)
    {
        entry = reinterpret_cast<F>(symbol(name));
    }

private:
    void* symbol(const char* name);

    std::string file_;
    void* handle_ = nullptr;
    std::string error_;
};

/// Where the engine's module `name` is: the first folder of the program's library search
/// path (its run path among them: the build's lib folder, or the program's own library
/// folder once installed) that holds it, or only its name (the open then says why it is
/// missing).
std::string module_file(const char* name);

/// The library object of the engine's module `name`, which its entry point `entry` gives:
/// the module is opened and the entry called on the first call (from any thread), never
/// closed; then the loader's tables are let go of (release_loader_tables()). nullptr, with
/// the reason in `error` ("<what> cannot be loaded: ..."), when the module cannot be
/// opened.
template <typename Library>
Library* module_library(const char* name, const char* entry, const char* what, std::string* error)
{
    static std::once_flag once;
    static Library* opened = nullptr;
    static std::string why;
    std::call_once(once, [&] {
        shared_library module(module_file(name).c_str());
        Library* (*start)() = nullptr;
        module.find(entry, start);
        if (start == nullptr)
            why = std::string(what) + " cannot be loaded: " + module.error();
        else
            opened = start();
        // Opening it read the symbol tables of the libraries loaded before (to resolve its
        // references): they go back to the system again, with its own.
        release_loader_tables();
    });
    if (opened == nullptr && error != nullptr)
        *error = why;
    return opened;
}

} // namespace engine
