#include "engine/loader_tables.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace engine {

namespace {

/// True while a debugger (or another tracer) is attached to the process: it may have
/// written into pages of the program's files, and those are kept.
bool traced()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    return false;
}

/// True when the object's read-only segments are patched while it is loaded (text
/// relocations): their pages may then differ from the file.
bool has_text_relocations(const dl_phdr_info& info)
{
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info.dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC)
            continue;
        for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + segment.p_vaddr); d->d_tag != DT_NULL;
             ++d)
            if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL) != 0))
                return true;
    }
    return false;
}

int release_object(dl_phdr_info* info, size_t, void* data)
{
    // The kernel's own object has no file to read its pages back from.
    if (info->dlpi_name != nullptr && std::strncmp(info->dlpi_name, "linux-", 6) == 0)
        return 0;
    if (has_text_relocations(*info))
        return 0;
    const ElfW(Phdr)* tables = nullptr;
    for (int i = 0; i < info->dlpi_phnum && tables == nullptr; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
            tables = &info->dlpi_phdr[i];
    // Where the loader's tables share a segment with code or data (an older layout),
    // the object is left as it is.
    if (tables == nullptr || tables->p_flags != PF_R || tables->p_offset != 0 || tables->p_memsz == 0)
        return 0;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::uintptr_t begin = (info->dlpi_addr + tables->p_vaddr) & ~(page - 1);
    std::uintptr_t end = (info->dlpi_addr + tables->p_vaddr + tables->p_memsz + page - 1) & ~(page - 1);
    // A page the next segment shares is kept whatever it is.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& s = info->dlpi_phdr[i];
        if (s.p_type == PT_LOAD && &s != tables) {
            const std::uintptr_t other = (info->dlpi_addr + s.p_vaddr) & ~(page - 1);
            if (other >= begin && other < end)
                end = other;
        }
    }
    if (end > begin && ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0)
        ++*static_cast<int*>(data);
    return 0;
}

} // namespace

int release_loader_tables()
{
    if (traced())
        return 0;
    int released = 0;
    dl_iterate_phdr(release_object, &released);
    return released;
}

} // namespace engine
