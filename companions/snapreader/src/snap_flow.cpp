#include "snapreader/snap_flow.h"

#include <utility>

#include "platform/ui/dialog.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/msgbox.h"

namespace snapreader {

using namespace platform::ui;

namespace {
const char* const kTitle = "温馨提示";
}

SnapFlow::SnapFlow(std::string settingsPath, FlowSeams seams)
    : path_(std::move(settingsPath)), seams_(std::move(seams)) {}

void SnapFlow::Start(int cxScreen, int cyScreen, Hwnd client) {
    cx_ = cxScreen;
    cy_ = cyScreen;
    held_ = ReadHeldHotKey(path_);
    client_ = client;
    view_ = View{};
}

void SnapFlow::Confirmed(Point first, Point second, const std::string& text) {
    selection_ = RegionOf(first, second);
    view_.selectCaption = "重新选择区域";
    view_.captionShown = view_.resultShown = view_.hintShown = true;
    view_.result = text;
    if (step_ == 0) {
        view_.nextShown = view_.nextEnabled = true;
    } else {
        serialChosen_ = true;
        skipSerial_ = false;  // the region chosen now wins over an earlier skip
        view_.finishEnabled = true;
        view_.skipEnabled = false;
    }
}

void SnapFlow::Cancelled() {
    if (step_ == 0) {
        view_.nextEnabled = false;
        view_.captionShown = view_.resultShown = view_.hintShown = false;
    } else {
        view_.finishEnabled = false;
        view_.skipEnabled = true;
    }
}

void SnapFlow::NextStep() {
    const std::string question = "得到的金额是:" + view_.result + "请检查是否正确";
    if (seams_.messageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        Save();
        step_ = 1;
        view_.selectCaption = "选定区域";
        view_.picture = 141;
        view_.captionShown = view_.resultShown = false;
        view_.result.clear();
        view_.nextShown = false;
        view_.finishOnNextPlace = true;
        view_.finishShown = true;
        view_.finishEnabled = false;
        view_.skipShown = view_.skipEnabled = true;
        view_.hotKeyShown = true;
    } else {
        view_.captionShown = view_.resultShown = view_.hintShown = false;
        view_.selectCaption = "选择区域";
        view_.nextShown = true;
        view_.nextEnabled = false;
    }
}

bool SnapFlow::Finish(unsigned vk, unsigned hotKeyFlags) {
    if (step_ == 0) {
        // The main program freed its key when it started us: it takes it back on 1224.
        Tell(held_.vk, held_.modifiers);
        return true;
    }
    held_.vk = static_cast<std::uint16_t>(vk);
    held_.modifiers = static_cast<std::uint16_t>(hotKeyFlags);
    if (held_.vk == 0) {
        seams_.messageBox("快捷键不能设置为空,请重新设置", MB_OK);
        return false;
    }
    if (!seams_.hotKeyFree(held_.vk, HotKeyFlagsToModifiers(held_.modifiers))) {
        seams_.messageBox("快捷键设置冲突,请重新设置", MB_OK);
        return false;
    }
    Save();
    Tell(held_.vk, held_.modifiers);
    return true;
}

bool SnapFlow::Skip(unsigned vk, unsigned hotKeyFlags) {
    if (seams_.messageBox("您确定不需要关联收银软件的流水号或订单号", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    skipSerial_ = true;
    return Finish(vk, hotKeyFlags);
}

bool SnapFlow::AskClose() {
    if (saveCount_ == 2) return false;
    if (seams_.messageBox("您还没有设置完成,是否继续设置", MB_YESNO) == IDYES) return false;
    view_.finishEnabled = true;
    Tell(held_.vk, held_.modifiers);
    return true;
}

bool SnapFlow::Close(unsigned vk, unsigned hotKeyFlags) {
    if (!AskClose()) return false;
    if (step_ == 0) return true;  // Finish of step 1 would tell it a second time
    return Finish(vk, hotKeyFlags);
}

void SnapFlow::Save() {
    ++saveCount_;
    std::string failed;
    bool ok;
    if (step_ == 0) {
        ok = WriteAmountRegion(path_, selection_, cx_, cy_, &failed);
    } else {
        const Region serial = skipSerial_ || !serialChosen_ ? Region{} : selection_;
        ok = WriteSerialRegion(path_, serial, held_.vk, held_.modifiers, &failed);
    }
    if (ok) return;
    const std::string text = "设置保存失败:" + path_ + " (" + failed + ")";
    if (seams_.log) seams_.log("snapreader", text);
    seams_.messageBox(text, MB_OK | MB_ICONWARNING);
}

void SnapFlow::Tell(unsigned vk, unsigned modifiers) {
    if (client_ != 0) seams_.send(client_, vk, modifiers);
}

}  // namespace snapreader
