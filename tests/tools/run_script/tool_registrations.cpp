#include "tool_registrations.h"

// The one place to extend: include each tool's registration header and call its
// registration function below (link its library in tests/tools/CMakeLists.txt).

namespace run_script {

void register_all_tools()
{
    // No tool registers a script word yet.
}

} // namespace run_script
