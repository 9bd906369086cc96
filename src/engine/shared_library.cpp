#include "engine/shared_library.h"

#include <dlfcn.h>

namespace engine {

shared_library::shared_library(const char* file) : file_(file)
{
    handle_ = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        error_ = why != nullptr ? why : file_ + " cannot be opened";
    }
}

void* shared_library::symbol(const char* name)
{
    void* entry = handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
    if (entry == nullptr && error_.empty())
        error_ = file_ + " has no " + name;
    return entry;
}

} // namespace engine
