#include "engine/shared_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <filesystem>
#include <vector>

namespace engine {

namespace {

// The folders the dynamic loader searches for the program's libraries, the program's run
// path among them (with $ORIGIN made the program's folder). A module is looked for here
// rather than by dlopen's own search: under a sanitizer, dlopen is called from the
// sanitizer's library, whose run path is not the program's.
std::vector<std::string> program_search_path()
{
    std::vector<std::string> folders;
    void* program = ::dlopen(nullptr, RTLD_NOW);
    if (program == nullptr)
        return folders;
    Dl_serinfo size{};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<std::max_align_t> room(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(room.data());
        *info = size;
        if (::dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 && ::dlinfo(program, RTLD_DI_SERINFO, info) == 0)
            for (unsigned int i = 0; i < info->dls_cnt; ++i)
                folders.emplace_back(info->dls_serpath[i].dls_name);
    }
    ::dlclose(program);
    return folders;
}

} // namespace

std::string module_file(const char* name)
{
    std::error_code ignored;
    for (const std::string& folder : program_search_path()) {
        const std::filesystem::path file = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(file, ignored))
            return file.string();
    }
    return name;
}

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
