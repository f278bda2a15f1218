#pragma once

// The set-up's steps without windows: what the dialog shows in each situation,
// when the settings are saved and when the main window is told. The dialog
// applies `View` to its controls and hands the user's answers in.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/types.h"
#include "snapreader/snap_settings.h"

namespace snapreader {

inline constexpr std::uint32_t kHotKeyChangedMessage = 1224;  // the first user message + 200
inline constexpr int kTestHotKeyId = 121;

// Button ids 1-4 and the labels of the dialog.
struct View {
    std::string selectCaption = "选定区域";        // button 1
    bool finishShown = false, finishEnabled = true;  // button 2
    bool nextShown = true, nextEnabled = false;      // button 3
    bool skipShown = false, skipEnabled = false;     // button 4
    bool finishOnNextPlace = false;                  // button 2 moved onto button 3's corner
    bool captionShown = false, resultShown = false, hintShown = true;  // 1003, 1004, 1002
    std::string result;                              // 1004
    bool hotKeyShown = false;                        // 1009 and the hot-key control
    int picture = 136;                               // 1010
};

struct FlowSeams {
    // A question or note; returns IDYES/IDNO/IDOK.
    std::function<int(const std::string& text, unsigned flags)> messageBox;
    // Registers test hot key 121 with MOD_* modifiers and frees it again.
    std::function<bool(unsigned vk, unsigned modifiers)> hotKeyFree;
    // Sends 1224 synchronously.
    std::function<void(platform::ui::Hwnd to, unsigned vk, unsigned modifiers)> send;
    std::function<void(const std::string& tag, const std::string& text)> log;
};

class SnapFlow {
public:
    SnapFlow(std::string settingsPath, FlowSeams seams);

    // The dialog's start: screen size, held hot key from the file, the client.
    void Start(int cxScreen, int cyScreen, platform::ui::Hwnd client);
    const View& view() const { return view_; }
    int step() const { return step_; }
    int saveCount() const { return saveCount_; }
    bool skipSerial() const { return skipSerial_; }
    HeldHotKey held() const { return held_; }
    platform::ui::Hwnd client() const { return client_; }

    // A selection ended: confirmed with its corners and the tidied text, or cancelled.
    void Confirmed(platform::ui::Point first, platform::ui::Point second, const std::string& text);
    void Cancelled();

    // The step handlers. Those that end the dialog return true.
    void NextStep();
    bool Finish(unsigned vk, unsigned hotKeyFlags);
    bool Skip(unsigned vk, unsigned hotKeyFlags);
    // The close request: true when the dialog ends.
    bool Close(unsigned vk, unsigned hotKeyFlags);
    // Its question alone: true when the answer was to stop (the main window
    // told the held key), which goes on to the finish.
    bool AskClose();

private:
    void Save();
    void Tell(unsigned vk, unsigned modifiers);

    std::string path_;
    FlowSeams seams_;
    View view_;
    int step_ = 0;
    int saveCount_ = 0;
    bool skipSerial_ = false;
    bool serialChosen_ = false;  // a step-2 selection was confirmed in this run
    Region selection_;
    HeldHotKey held_;
    int cx_ = 0, cy_ = 0;
    platform::ui::Hwnd client_ = 0;
};

}  // namespace snapreader
