#pragma once

#include <cstddef>
#include <string>

#include "commonui/waitfor_dlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/types.h"

// The names by which the plug-ins call the shared helpers.

// A modal box with an OK button, the text and the caption "岚帆台温馨提示": the
// information icon for kind 0, warning for 1, error for 2; any other kind shows
// nothing. Returns once the box is closed.
void ShowHintMessage(platform::ui::Hwnd owner, std::string text, int kind);

// Copies the bitmap resource to (x, y) at its own size; false when the id is unknown.
bool DrawBitmapAt(platform::ui::Dc& dc, int bitmapId, int x, int y);

// The value of `key` in the top element `section` of a settings document, as
// many bytes as fit (no terminating zero is added, as the plug-ins expect);
// false when the file, the section or the key is missing.
bool ReadKey(const std::string& file, const std::string& section, const std::string& key, char* buffer,
             std::size_t capacity);

// The plug-ins' wait dialog: the same dialog, except that a paint does not
// move it back to the centre of the screen.
class CPluginWaitfordlg : public CWaitfordlg {
public:
    using CWaitfordlg::CWaitfordlg;

protected:
    void OnPaint() override;
};
