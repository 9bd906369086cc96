#include "engine/loader_tables.h"

#include <climits>
#include <link.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Defined by a program whose needed libraries name some only to order the loader's symbol
// search (cmake/VexaSymbolSearch.cmake): their names, each ended by a nul, then an empty one.
extern "C" __attribute__((weak)) const char vexa_search_order_libraries[];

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

/// The stretches of pages to let go of, each with the object it belongs to.
struct stretches {
    std::vector<iovec> pages;
    std::vector<int> object;
    int objects = 0;
};

/// Adds to `out` the pages of the object's segments that are never written: its first one
/// (the loader's tables) or, with `all`, every one (its code and constants too). A page a
/// written segment shares is kept.
void add_segments(const dl_phdr_info& info, bool all, stretches& out)
{
    // The kernel's own object has no file to read its pages back from.
    if (info.dlpi_name != nullptr && std::strncmp(info.dlpi_name, "linux-", 6) == 0)
        return;
    if (has_text_relocations(info))
        return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const int object = out.objects++;
    bool first = true;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& s = info.dlpi_phdr[i];
        if (s.p_type != PT_LOAD)
            continue;
        const bool tables = first;
        first = false;
        // Where the loader's tables share a segment with code or data (an older layout),
        // that segment is left as it is.
        if (s.p_memsz == 0 || (s.p_flags & PF_W) != 0 || (tables && (s.p_flags != PF_R || s.p_offset != 0)))
            continue;
        if (!tables && !all)
            break;
        std::uintptr_t begin = (info.dlpi_addr + s.p_vaddr) & ~(page - 1);
        std::uintptr_t end = (info.dlpi_addr + s.p_vaddr + s.p_memsz + page - 1) & ~(page - 1);
        for (int j = 0; j < info.dlpi_phnum; ++j) {
            const ElfW(Phdr)& w = info.dlpi_phdr[j];
            if (w.p_type != PT_LOAD || (w.p_flags & PF_W) == 0)
                continue;
            const std::uintptr_t w_begin = (info.dlpi_addr + w.p_vaddr) & ~(page - 1);
            const std::uintptr_t w_end = (info.dlpi_addr + w.p_vaddr + w.p_memsz + page - 1) & ~(page - 1);
            if (begin >= w_begin && begin < w_end)
                begin = w_end;
            if (end > w_begin && end <= w_end)
                end = w_begin;
        }
        if (end > begin) {
            out.pages.push_back({reinterpret_cast<void*>(begin), end - begin});
            out.object.push_back(object);
        }
    }
}

/// Lets go of every stretch, and returns how many objects let go of pages. The stretches go
/// in one call where the system takes a list (process_madvise): it then makes the other
/// threads' processors forget the pages once, not once a stretch, which interrupts them
/// hundreds of times while they start up. Where it does not, or refuses the advice, they
/// go one by one.
int let_go(const stretches& s)
{
    std::vector<bool> released(s.pages.size(), false);
    const int self = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
    for (std::size_t from = 0; from < s.pages.size();) {
        const std::size_t count = std::min<std::size_t>(s.pages.size() - from, IOV_MAX);
        std::size_t bytes = 0;
        for (std::size_t i = from; i < from + count; ++i)
            bytes += s.pages[i].iov_len;
        const long advised =
            self >= 0 ? ::syscall(SYS_process_madvise, self, s.pages.data() + from, count, MADV_DONTNEED, 0) : -1;
        for (std::size_t i = from; i < from + count; ++i)
            released[i] = advised == static_cast<long>(bytes) ||
                          ::madvise(s.pages[i].iov_base, s.pages[i].iov_len, MADV_DONTNEED) == 0;
        from += count;
    }
    if (self >= 0)
        ::close(self);
    std::vector<bool> object_released(static_cast<std::size_t>(s.objects), false);
    for (std::size_t i = 0; i < s.pages.size(); ++i)
        if (released[i])
            object_released[static_cast<std::size_t>(s.object[i])] = true;
    return static_cast<int>(std::count(object_released.begin(), object_released.end(), true));
}

/// The libraries named among the program's needed ones only for the order of the search.
std::vector<std::string> search_order_libraries()
{
    std::vector<std::string> names;
    if (vexa_search_order_libraries == nullptr)
        return names;
    for (const char* name = vexa_search_order_libraries; *name != '\0'; name += std::strlen(name) + 1)
        names.emplace_back(name);
    return names;
}

/// The names of the libraries the program itself is linked with (its DT_NEEDED entries, less
/// those named only to order the symbol search: they are what its libraries bring).
std::vector<std::string> linked_libraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
        // The program is the first object, the one without a name.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& segment = info->dlpi_phdr[i];
            if (segment.p_type != PT_DYNAMIC)
                continue;
            const auto* dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + segment.p_vaddr);
            std::uintptr_t strings = 0;
            for (const auto* d = dynamic; d->d_tag != DT_NULL; ++d)
                if (d->d_tag == DT_STRTAB)
                    strings = d->d_un.d_ptr;
            // The loader makes the table's address absolute; if not, it is the object's.
            if (strings != 0 && strings < info->dlpi_addr)
                strings += info->dlpi_addr;
            for (const auto* d = dynamic; strings != 0 && d->d_tag != DT_NULL; ++d)
                if (d->d_tag == DT_NEEDED)
                    static_cast<std::vector<std::string>*>(data)->emplace_back(
                        reinterpret_cast<const char*>(strings + d->d_un.d_val));
        }
        return 1;
    },
        &names);
    const std::vector<std::string> for_the_order = search_order_libraries();
    std::erase_if(names, [&for_the_order](const std::string& name) {
        return std::find(for_the_order.begin(), for_the_order.end(), name) != for_the_order.end();
    });
    return names;
}

} // namespace

int release_loader_tables()
{
    if (traced())
        return 0;
    stretches s;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
        add_segments(*info, false, *static_cast<stretches*>(data));
        return 0;
    },
        &s);
    return let_go(s);
}

int release_start_up_code()
{
    if (traced())
        return 0;
    struct walk {
        std::vector<std::string> linked = linked_libraries();
        stretches s;
    } w;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
        auto& w = *static_cast<walk*>(data);
        const char* path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const char* slash = std::strrchr(path, '/');
        const std::string name = slash != nullptr ? slash + 1 : path;
        // The program, the loader, and the libraries the program is linked with keep their
        // code; those that only they bring let go of theirs too.
        const bool brought = !name.empty() && name.rfind("ld-linux", 0) != 0 &&
                             std::find(w.linked.begin(), w.linked.end(), name) == w.linked.end();
        add_segments(*info, brought, w.s);
        return 0;
    },
        &w);
    return let_go(w.s);
}

bool release_library_code(const char* name)
{
    if (traced())
        return false;
    struct walk {
        const char* name;
        stretches s;
    } w{name, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
        auto& w = *static_cast<walk*>(data);
        const char* path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const char* slash = std::strrchr(path, '/');
        const char* file = slash != nullptr ? slash + 1 : path;
        if (std::strncmp(file, w.name, std::strlen(w.name)) != 0)
            return 0;
        add_segments(*info, true, w.s);
        return 1;
    },
        &w);
    return let_go(w.s) > 0;
}

} // namespace engine
