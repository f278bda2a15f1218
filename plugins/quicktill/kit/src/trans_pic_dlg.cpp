#include "quicktill_kit/trans_pic_dlg.h"

#include "platform/ui/dc.h"
#include "platform/ui/image.h"

using namespace platform::ui;

CTransPicDlg::CTransPicDlg(const std::string& programDir, Window* parent)
    : Dialog(parent), m_strImagePath(programDir + "image/quicktill.png") {
    SetTemplate("", WS_POPUP | WS_BORDER | WS_SYSMENU, Size{kWidth, kHeight});
}

CTransPicDlg::~CTransPicDlg() = default;

bool CTransPicDlg::OnInitDialog() {
    m_btnClose.Create("", WS_CHILD | WS_VISIBLE, Rect{548, 125, 548 + 65, 125 + 29}, this, 5040);
    SetOpacity(kAlpha);
    CenterOnScreen();
    return true;
}

void CTransPicDlg::OnPaint() {
    PaintDc dc(this);
    // Loaded on every paint; a missing picture leaves the window empty.
    Image picture;
    if (picture.Load(m_strImagePath)) dc.DrawImage(picture, 0, 0);
}

bool CTransPicDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == 5040) {
        EndDialog(IDOK);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}
