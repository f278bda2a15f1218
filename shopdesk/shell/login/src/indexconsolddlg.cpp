#include "shell/indexconsolddlg.h"

#include "platform/ui/messages.h"

namespace ui = platform::ui;

CIndexconsolddlg::CIndexconsolddlg() = default;
CIndexconsolddlg::~CIndexconsolddlg() = default;

bool CIndexconsolddlg::CreatePage(ui::Window* parent) {
    if (!parent || IsWindow()) return IsWindow();
    const ui::Rect size = MapDialogRect({0, 0, kWidthDu, kHeightDu});
    if (!Create("", ui::WS_CHILD, size, parent, kTemplateId)) return false;
    SendMessage(ui::WM_INITDIALOG);
    return IsWindow();
}

bool CIndexconsolddlg::OnInitDialog() { return true; }

int CIndexconsolddlg::AutoLogin() { return -1; }
void CIndexconsolddlg::FreeAdvertModule() {}
std::string CIndexconsolddlg::GetAuth() const { return {}; }
int CIndexconsolddlg::SendFlag() const { return 0; }
