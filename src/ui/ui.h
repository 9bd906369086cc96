#pragma once
// The desktop layer: windows, controls, timers, the user-interface services and
// the channel of background runs, over Qt 6 Widgets.
//
// How to build a window
// ---------------------
// 1. Derive from ui::window; name the class as the program names the window.
// 2. Give it its layout: the window's settings and one control_record per row
//    of its control table, in table order (= drawing order), positions in
//    window coordinates. Set members share a name and differ by .member(i).
// 3. In the constructor call build(settings, layout()). It makes every control,
//    registers it under (name, index), then calls wire(), where the handlers
//    are hooked: building runs no handler.
// 4. Accessors return typed controls by name; a name that is a C++ keyword or a
//    QWidget member gets a trailing '_' in C++ only (the registered name and the
//    script key stay the program's).
// 5. Handlers are member functions named after control and event; Event_Open,
//    Event_Close and Event_CancelClose are virtual hooks.
// 6. Open it with ui::instance<W>() (the open one, or a new one built and
//    opened); close it with close(). Never delete a window yourself.
// 7. Messages, questions and file dialogs go through ui::current_services()
//    (the shortcuts ui::message, ui::ask_yes_no ...), never through Qt directly,
//    so tests can answer them.
//
//   class ups : public ui::window {
//   public:
//       ups() { build({.title = "MULTIPLE COPIES"}, layout()); }
//       static const std::vector<ui::control_record>& layout()
//       {
//           using ui::kind;
//           static const std::vector<ui::control_record> rows = {
//               ui::record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
//               ui::record(kind::tab_panel, "TabPanel1", 50, 29, 800, 525).items({"MULTIPLE COPIES"}),
//               ui::record(kind::check_box, "auto", 337, 116, 120, 18).caption("Auto Sheet Size")
//                   .inside("TabPanel1"),
//               ui::record(kind::label, "unit_label", 231, 147, 31, 20).member(0).caption("mm")
//                   .inside("TabPanel1").align(ui::align::centre),
//               ui::record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
//           };
//           return rows;
//       }
//       ui::check_box* auto_() const { return check_box("auto"); }
//       ui::label* unit_label(int i) const { return find<ui::label>("unit_label", i); } // nullptr past the last
//       ui::timer* Timer1() const { return timer("Timer1"); }
//
//   protected:
//       void wire() override
//       {
//           auto_()->on_action = [this] { auto_Action(); };
//           Timer1()->on_action = [this] { Timer1_Action(); };
//       }
//       void Event_Open() override { unit_label(0)->set_text(pref_unit); }
//       void auto_Action();
//       void Timer1_Action();
//   };
//
// A window with a background run keeps a ui::background_run member and a
// repeating thread_timer that serves its ui::run_channel (see run_channel.h).
//
// A window test: install ui::scripted_services, drive the controls from code
// (set_value, set_text, push) or with QTest, check ui::check_layout(*w) is
// empty, close the window and flush deferred deletions.
#include "ui/check_layout.h"
#include "ui/control_record.h"
#include "ui/controls.h"
#include "ui/run_channel.h"
#include "ui/scripted_services.h"
#include "ui/services.h"
#include "ui/timer.h"
#include "ui/window.h"
