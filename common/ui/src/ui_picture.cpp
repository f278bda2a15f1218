/*
 * Shows an image file in a static control and posts m_strFunctionCode to the parent when clicked.
 * SetImage just records the path and options; OnPaint asks the image cache for the picture at each
 * paint. Tips are a separate path: AddTipText stores them by control id, and DrawTipAt draws the
 * matching one in pieces cut by SplitTip.
 */
#include "commonui/ui_picture.h"

#include "commonui/image_cache.h"
#include "commonui/ui_messages.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"

namespace ui = platform::ui;

CUIPicture::CUIPicture() = default;

bool CUIPicture::Create(const std::string& text, std::uint32_t style, const ui::Rect& rect,
                        ui::Window* parent, int id) {
    return Static::Create(text, style | ui::SS_NOTIFY, rect, parent, id);
}

void CUIPicture::SetImage(const std::string& path, bool stretch, bool premultiply) {
    imagePath_ = path;
    stretch_ = stretch;
    premultiply_ = premultiply;
    imageSet_ = true;
    Invalidate();
}

void CUIPicture::SetCursorId(int cursorResourceId) {
    cursor_ = ui::LoadCursorResource(cursorResourceId);
}

void CUIPicture::AddTipText(int controlId, const std::string& text) {
    tips_.emplace_back(controlId, text);
}

bool CUIPicture::OnSetCursor(ui::Hwnd wnd, unsigned hit, unsigned msg) {
    if (cursor_) {
        ui::SetCursor(cursor_);
        return true;
    }
    return Static::OnSetCursor(wnd, hit, msg);
}

void CUIPicture::OnPaint() {
    if (!imageSet_) return;
    ui::PaintDc dc(this);
    ui::Image img = imagecache::Get(imagePath_, premultiply_);
    if (img.IsNull()) return;  // a picture that does not load draws nothing
    if (stretch_)
        dc.DrawImage(img, GetClientRect());
    else
        dc.DrawImage(img, 0, 0);
}

void CUIPicture::OnLButtonDown(unsigned, ui::Point) {
    // Without a parent or a function code nothing is posted, but the base control still handles
    // the click.
    if (GetParent() && !m_strFunctionCode.empty())
        ui::PostTextMessage(GetParentHwnd(), WM_HOST_PICTURECLICK, m_strFunctionCode, 0, 0);
    Default();
}

// Cuts text into pieces of at most 50 bytes without parting a two-byte character. 60 single-byte
// characters give 50 and 10; exactly 50 give a full piece and an empty one, and empty text gives
// one empty piece.
std::vector<std::string> CUIPicture::SplitTip(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (text.size() - start > 49) {
        std::size_t end = start;
        while (end < text.size()) {
            // A byte from 0x81 up is taken as the first of a pair. If one stands at offset 49 the
            // pair would make 51, so the piece ends at 49 bytes.
            std::size_t step = static_cast<unsigned char>(text[end]) >= 0x81 && end + 1 < text.size() ? 2 : 1;
            if (end + step - start > 50) break;
            end += step;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

void CUIPicture::DrawTipAt(ui::Point pt) {
    Window* parent = GetParent();
    if (!parent) return;
    Window* child = parent->ChildWindowFromPoint(pt);
    if (!child) return;
    std::string tip;
    // The first tip added for an id wins; with no match the text stays empty.
    for (auto& [id, text] : tips_)
        if (id == child->GetDlgCtrlID()) {
            tip = text;
            break;
        }
    ui::ClientDc dc(this);
    ui::LogFont lf;
    lf.lfHeight = 12;
    lf.lfWeight = ui::FW_NORMAL;
    lf.SetFaceName("宋体");
    dc.SelectObject(ui::Font(lf));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(112, 112, 112));
    ui::Rect c = GetClientRect();
    ui::Rect r{c.left + 10, c.top + 20, c.right - 10, c.bottom};
    // Each piece starts 20 pixels below the one before, whether or not it wrapped.
    for (const std::string& piece : SplitTip(tip)) {
        dc.DrawText(piece, r, ui::DT_WORDBREAK);
        r.top += 20;
    }
}
