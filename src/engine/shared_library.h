#pragma once
// A shared library that the program opens the first time it needs it, rather than linking
// it: every library linked is loaded, relocated and set up at each start of the program,
// whether the run uses it or not. Opened libraries are never closed.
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

} // namespace engine
