#pragma once

// What the menu commands call of the companion channels and the updates.
// Each runs on the main window's thread and goes through the window's steps
// (FrameSteps::runOnlineUpdate, FrameSteps::restartNotifier), so tests and a
// window without the shell's companions get a harmless stand-in.

class CMainFrame;

// "在线升级": the online update dialog, modal; its result is not used.
void RunOnlineUpdate(CMainFrame& frame);

// After a rebind: the notice program is told to end (WM_NOTIFIER 0, 0), the
// window waits one second, the notification manager starts again (a new
// alertwindow, a new handshake, its threads replacing the old ones) and the
// unread count is asked again.
void RestartNoticeProgram(CMainFrame& frame);
