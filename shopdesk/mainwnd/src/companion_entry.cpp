#include "mainwnd/companion_entry.h"

#include "mainwnd/main_frame.h"

void RunOnlineUpdate(CMainFrame& frame) {
    if (frame.steps().runOnlineUpdate) frame.steps().runOnlineUpdate(frame);
}

void RestartNoticeProgram(CMainFrame& frame) {
    if (frame.steps().restartNotifier) frame.steps().restartNotifier(frame);
}
