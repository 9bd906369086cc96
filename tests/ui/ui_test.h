#pragma once
// The fixture of the desktop-layer tests is the shared window-test fixture.
#include "common/window_test.h"

using ui_test = window_test;
