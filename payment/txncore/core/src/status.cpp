#include <cstring>
#include <string>

#include "core_state.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "txncore/log_mask.h"
#include "txncore/status.h"
#include "txncore/utilities.h"

namespace txncore {

namespace {

std::string ToStore(const char* gbk) {
    return StdStringAnsiToUtf8(gbk);
}

// The original clears a window with blanks before it writes the text, so a
// shorter text leaves nothing of the longer one behind.
void SetWindowTextTwice(WindowHandle hwnd, std::size_t blanks, const char* text) {
    if (!hwnd) return;
    namespace ui = platform::ui;
    const std::string clear(blanks, ' ');
    // On the window's own thread the text is set at once; from a worker it is
    // posted, so a UI thread waiting for the worker never deadlocks.
    if (ui::IsUiThread()) {
        (void)ui::SendTextMessage(hwnd, ui::WM_SETTEXT, clear);
        (void)ui::SendTextMessage(hwnd, ui::WM_SETTEXT, text);
    } else {
        (void)ui::PostTextMessage(hwnd, ui::WM_SETTEXT, clear);
        (void)ui::PostTextMessage(hwnd, ui::WM_SETTEXT, text);
    }
}

}  // namespace

void ReadTerParam(const char* name, char* out, int size) {
    if (!name || !out || size <= 0) return;
    std::memset(out, 0, static_cast<std::size_t>(size));
    const std::string value = ReadTerParam(name);
    const std::size_t n = value.size() < std::size_t(size - 1) ? value.size() : std::size_t(size - 1);
    std::memcpy(out, value.data(), n);
}

std::string ReadTerParam(const char* name) {
    if (!name) return {};
    std::string value;
    detail::WithTerminalStore([&](CLocalParamDb& db) {
        char buf[kStoreValueMax + 1] = {};
        const std::string key = ToStore(name);
        const int r = db.GetTerParam(key.c_str(), buf, kStoreValueMax);
        if (r == -2) {
            (void)db.SetTerParam(key.c_str(), "");
        } else if (r == 0) {
            value = Utf8ToAnsi(buf);
        }
    });
    return value;
}

void WriteTerParam(const char* name, const char* value) {
    if (!name || !value) return;
    detail::WithTerminalStore(
        [&](CLocalParamDb& db) { (void)db.SetTerParam(ToStore(name).c_str(), ToStore(value).c_str()); });
}

void WriteTerParamInt(const char* name, int value) {
    WriteTerParam(name, std::to_string(value).c_str());
}

std::string ReadEnvParam(const char* name) {
    if (!name) return {};
    std::string value;
    detail::WithSettingsStore([&](CLocalParamDb& db) {
        char buf[kStoreValueMax + 1] = {};
        if (db.GetEnvParam(ToStore(name).c_str(), buf, kStoreValueMax) == 0) value = Utf8ToAnsi(buf);
    });
    return value;
}

void WriteEnvParam(const char* name, const char* value) {
    if (!name || !value) return;
    detail::WithSettingsStore(
        [&](CLocalParamDb& db) { (void)db.SetEnvParam(ToStore(name).c_str(), ToStore(value).c_str()); });
}

void LogToStore(const char* text, const char* title) {
    if (!text || !title) return;
    detail::WithTerminalStore(
        [&](CLocalParamDb& db) { (void)db.AddLog(ToStore(text).c_str(), ToStore(title).c_str()); });
}

void ShowProgressMsg(const char* text) {
    if (!text) return;
    WriteTerParam("for_brisko_msg", text);
    const WindowHandle w = Windows().message;
    if (!w) return;
    SetWindowTextTwice(w, 147, text);
    LogToStore(std::string(text).substr(0, 1023).c_str(), "提示");
}

void ShowPromptMsg(const char* text) {
    if (!text) return;
    WriteTerParam("for_brisko_msg", text);
    const WindowHandle w = Windows().message;
    if (!w) return;
    SetWindowTextTwice(w, 126, text);
    LogToStore(text, "提示");
}

void ShowCardNumber(const char* maskedCardNo) {
    if (!maskedCardNo) return;
    // Other programs read the row: a full card number never gets there.
    const std::string shown = MaskSecrets(maskedCardNo);
    WriteTerParam("for_brisko_card", shown.c_str());
    SetWindowTextTwice(Windows().cardNumber, 126, shown.c_str());
}

}  // namespace txncore
