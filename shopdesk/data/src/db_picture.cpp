#include "shopdesk/db_picture.h"

#include "clientdb/pic_store.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/image.h"

namespace ui = platform::ui;

DbPicture::DbPicture(ui::Window* parent) : Dialog(parent) {
    const ui::Rect size = MapDialogRect({0, 0, 320, 200});
    SetTemplate("Dialog", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU,
                ui::Size{size.Width(), size.Height()});
}

DbPicture::~DbPicture() {
    m_picture.FreeImage();
}

bool DbPicture::OnInitDialog() {
    const ui::Rect client = GetClientRect();
    m_picture.Create("静态", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({7, 7, 57, 27}), this, kPictureId);
    const int bw = 75, bh = 24, gap = 8;
    const int by = client.bottom - bh - gap;
    m_ok.Create("确定", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_PUSHBUTTON,
                {client.right - 2 * (bw + gap), by, client.right - bw - 2 * gap, by + bh}, this, ui::IDOK);
    m_cancel.Create("取消", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_PUSHBUTTON,
                    {client.right - bw - gap, by, client.right - gap, by + bh}, this, ui::IDCANCEL);
    CDbPicOper().LoadPicture(kPictureName, m_pBuffer, m_nLength);
    return true;
}

void DbPicture::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    if (m_pBuffer.empty()) return;
    ui::Image picture;
    // A picture that does not decode leaves the white background.
    if (picture.LoadFromMemory(m_pBuffer.data(), m_pBuffer.size())) dc.DrawImage(picture, 100, 100);
}
