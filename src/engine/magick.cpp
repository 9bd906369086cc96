#include "engine/magick.h"

#include "engine/shared_library.h"

namespace engine::magick {

library* get(std::string* error)
{
    // Found through the program's run path: the build's lib folder, or the program's own
    // library folder once installed. Never closed: images and the library's threads may
    // live until the program ends.
    return module_library<library>(VEXA_MAGICK_MODULE, "vexa_magick_library", "the picture library", error);
}

} // namespace engine::magick
