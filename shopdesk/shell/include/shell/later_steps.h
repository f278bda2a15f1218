#pragma once

#include <string>

// The steps of the run that other work fills in. Each is one call of start-up;
// until its window exists the body here stands in for it.

// The update notice at start: constructs the notice, runs it modally when it
// is to be shown and returns its result (IDCANCEL ends the program at once).
int RunUpdateNotice();

// What the main window is handed when the sign-in succeeded.
struct MainWindowStart {
    std::string auth;  // the permission text of request 7026
    int sendFlag = 0;  // the login answer's SendFlag
};
// Constructs the main window, hands it the start values, runs it modally as
// the program's main loop and destroys it when it returns.
void RunMainWindow(const MainWindowStart& start);
