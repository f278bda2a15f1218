#include "shell/start_pages.h"

namespace ui = platform::ui;

CStartPage::CStartPage(int templateId, int widthDu, int heightDu)
    : templateId_(templateId), widthDu_(widthDu), heightDu_(heightDu) {}

bool CStartPage::CreatePage(ui::Window* parent) {
    if (!parent || IsWindow()) return IsWindow();
    if (!Create("", ui::WS_CHILD, MapDialogRect({0, 0, widthDu_, heightDu_}), parent, templateId_))
        return false;
    SendMessage(ui::WM_INITDIALOG);
    return IsWindow();
}
