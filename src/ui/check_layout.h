#pragma once
// A check every window test can run on its window: each control against its
// row of the layout table. Returns one line per problem; empty means sound.
//
//   EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
//
// Checked for every control (timers excepted):
//  - it was made (no duplicate (name, index), no unknown parent), its name is
//    not empty;
//  - it sits in the container its row names (window, tab page, group box,
//    placard, button) at the row's place and size in window coordinates;
//  - it lies wholly inside its container, and a control on a tab page lies
//    wholly inside the panel's visible part (not under the empty tab strip);
//  - once the window is shown (the check shows it) every visible control has a
//    non-empty visible region, page by page of every tab panel.
// Tab panels are turned to each page without raising their change handler and
// turned back afterwards.
#include <QStringList>

namespace ui {

class window;

QStringList check_layout(window& w);

} // namespace ui
