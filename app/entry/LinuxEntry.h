// The Linux executable's start: picks the window host and runs the shared start-up.
//
//   korvane-setup / mirelda-setup [debug] [--headless] [--screenshot FILE.png] [--quit-after MS]
//
// A GTK window when a display is there; the headless host without one or with --headless. The
// headless host can save the shown window as a PNG (again whenever another setup brings it back);
// --quit-after ends the loop after that long.
#pragma once

int LinuxSetupMain(int argc, char** argv);
