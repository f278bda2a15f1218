#pragma once

#include <string>

#include "platform/ui/types.h"
#include "platform/ui/window.h"

namespace platform::ui {

// A multi-line rich edit ("RichEdit20A") holding plain lines: the release
// notes and verdicts of the update dialogs. The window text is the whole text.
class PLATFORM_API RichEdit : public Window {
public:
    RichEdit();
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    // The default character format: height in twips (1/20 point), colour, face
    // ("" keeps the control's own face); no bold, italic or underline.
    void SetDefaultCharFormat(int heightTwips, ColorRef colour, const std::string& face);
    int DefaultCharHeightTwips() const;
    // Appends the text and a line break at the end (the text keeps CR LF).
    void AppendLine(const std::string& text);
};

}  // namespace platform::ui
