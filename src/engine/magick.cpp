#include "engine/magick.h"

#include "engine/shared_library.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace engine::magick {

namespace {

// The folders the dynamic loader searches for the program's libraries, the program's run
// path among them (with $ORIGIN made the program's folder). The module is looked for here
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

// Where the module is: the first folder of the search path that holds it, or only its
// name (dlopen then says why it is missing).
std::string module_file()
{
    std::error_code ignored;
    for (const std::string& folder : program_search_path()) {
        const std::filesystem::path file = std::filesystem::path(folder) / VEXA_MAGICK_MODULE;
        if (std::filesystem::is_regular_file(file, ignored))
            return file.string();
    }
    return VEXA_MAGICK_MODULE;
}

} // namespace

library* get(std::string* error)
{
    static std::once_flag once;
    static library* opened = nullptr;
    static std::string why;
    std::call_once(once, [] {
        // Found through the program's run path: the build's lib folder, or the program's
        // own library folder once installed. Never closed: images and the library's
        // threads may live until the program ends.
        shared_library module(module_file().c_str());
        library* (*start)() = nullptr;
        module.find("vexa_magick_library", start);
        if (start == nullptr)
            why = "the picture library cannot be loaded: " + module.error();
        else
            opened = start();
    });
    if (opened == nullptr && error != nullptr)
        *error = why;
    return opened;
}

} // namespace engine::magick
