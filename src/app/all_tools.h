#pragma once
// Registers every built tool with the start window's grid and, for the
// script-capable ones, with the script runner. The program and the script
// test driver both call it, so a new tool is added here once.
void register_all_tools();
