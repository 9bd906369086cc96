#pragma once
// Every tool that can be a script step, registered for the run_script driver.

namespace run_script {

/// Calls the registration function of every tool built into the program.
void register_all_tools();

} // namespace run_script
