/*
 * Shows one stored order from bhxorderinfo, either as a voucher to save or print or as a purchaser
 * card. The mode picks the template and later the controls, so the mode and order number must be
 * set before the dialog is created. OnInitDialog reads the row once and turns it into texts;
 * painting, saving and printing then work from those texts without going back to the database.
 */
#include "show_pingzheng_dlg.h"

#include "clientdb/client_db.h"
#include "platform/ui/dc.h"
#include "platform/ui/file_dialog.h"
#include "procureledger/procure_download.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {
constexpr int kVoucherClientHeight = 420;  // the voucher, then the buttons' row at 382
constexpr ui::Size kCardSize{381, 293};
// Adds a slash just where one is missing: "/app" and "/app/" both give "/app/image/x.png". An
// empty folder leaves the name as a relative path.
std::string InFolder(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}
}  // namespace

// Begins as the voucher, so a template is set even if SetMode is not called.
CShowPingZhengDlg::CShowPingZhengDlg(ui::Window* parent, std::string programDir)
    : Dialog(parent), programDir_(std::move(programDir)) {
    SetTemplateFont("宋体", 10);
    SetMode(1);
}

// Any value other than 1 means the card.
void CShowPingZhengDlg::SetMode(int mode) {
    mode_ = mode;
    if (mode_ == 1)
        SetTemplate("交易凭证", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {procure::kVoucherWidth, kVoucherClientHeight});
    else
        SetTemplate("采购商信息", ui::WS_POPUP, kCardSize);
}

bool CShowPingZhengDlg::OnInitDialog() {
    procure::RowColumns row;
    {
        // If the store does not open, row stays empty and the dialog still comes up, with texts
        // built from that empty row.
        CClientDb db;
        if (db.Open(procure::StorePath(programDir_)))
            row = db.SelectRowColumns("bhxorderinfo", clientdb::sql::Condition::Eq("orderno", orderNo_));
    }
    // The mapped rectangle counts for its size alone; both branches below move the button to a
    // pixel position.
    ok_.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, MapDialogRect({106, 166, 106 + 45, 166 + 17}), this, 1);
    ok_.SetBitmaps(1005, 1004, 1006, 1003, false);
    if (mode_ == 1) {
        SetWindowText("交易凭证");
        const ui::Rect r = ok_.GetClientRect();
        ok_.SetCaption("保存", 0);
        ok_.MoveWindow(320, 382, r.Width(), r.Height());
        // Made without WS_VISIBLE, like the seal: OnShowWindow places the seal first and then
        // shows both.
        print_.Create("", ui::WS_CHILD | ui::WS_TABSTOP, MapDialogRect({170, 166, 170 + 45, 166 + 17}), this, 100);
        print_.SetBitmaps(1005, 1004, 1006, 1003, false);
        print_.SetCaption("打印", 0);
        const ui::Rect p = print_.GetClientRect();
        // Leaves 20 pixels between the buttons: with a save button 70 wide, it ends at 390 and
        // this one starts at 410.
        print_.MoveWindow(340 + r.Width(), 382, p.Width(), p.Height());
        const std::string sealPath = InFolder(programDir_, "image/cyzhang.png");
        // The seal is loaded twice: seal_ goes into the drawn voucher, and so into the saved and
        // printed picture, while seal_picture_ is a control on the window.
        seal_.Load(sealPath);
        seal_picture_.Create("", ui::WS_CHILD, MapDialogRect({175, 116, 175 + 90, 116 + 19}), this, 1006);
        seal_picture_.SetImage(sealPath, false, false);
        voucher_ = procure::VoucherFromRow(orderNo_, row);
    } else {
        SetWindowText("采购商信息");
        const ui::Rect r = ok_.GetClientRect();
        ok_.MoveWindow(147, 255, r.Width(), r.Height());
        ok_.SetCaption("确定", 0);
        cardBack_.Load(InFolder(programDir_, "image/findpwdbk.png"));
        purchaser_ = procure::PurchaserFromRow(row);
    }
    return true;
}

void CShowPingZhengDlg::OnShowWindow(bool show, unsigned) {
    Default();
    if (!show) return;
    // Placed relative to the host main window that owns the ledger's page.
    ui::Window* owner = GetParent();
    while (owner && owner->GetParent()) owner = owner->GetParent();
    const ui::Rect o = owner ? owner->GetWindowRect() : ui::Rect{};
    const ui::Rect w = GetWindowRect();
    if (mode_ == 1) {
        const ui::Rect pr = seal_picture_.GetClientRect();
        seal_picture_.MoveWindow(630, 200, pr.Width(), pr.Height());
        seal_picture_.ShowWindow(ui::SW_SHOW);
        print_.ShowWindow(ui::SW_SHOW);
        // Keeps the size and offsets from the topmost owner: with that window at (100, 50), the
        // voucher goes to (110, 110) and the card to (305, 230).
        MoveWindow(o.left + 10, o.top + 60, w.Width(), w.Height());
    } else {
        MoveWindow(o.left + 205, o.top + 180, w.Width(), w.Height());
    }
    Invalidate(true);
}

ui::Image CShowPingZhengDlg::VoucherImage() const {
    return procure::RenderVoucher(voucher_, seal_);
}

bool CShowPingZhengDlg::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

void CShowPingZhengDlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    dc.SetBkMode(ui::TRANSPARENT);
    if (mode_ == 1) {
        procure::DrawVoucher(dc, voucher_, seal_);
    } else {
        const ui::Rect c = GetClientRect();
        // Without the background image the card gets a thin frame; the hollow brush keeps the
        // white fill inside it.
        if (cardBack_.IsNull()) {
            dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, ui::Rgb(72, 198, 238)));
            dc.SelectObject(ui::Brush::Hollow());
            dc.Rectangle(c);
        }
        procure::DrawPurchaserCard(dc, purchaser_, cardBack_, {c.Width(), c.Height()});
    }
}

bool CShowPingZhengDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    // Button 1 saves in voucher mode and leaves the dialog open. This test must precede the next
    // one, which matches id 1 in either mode and closes.
    if (id == 1 && mode_ == 1) {
        OnSave();
        return true;
    }
    if (id == 1) {
        EndDialog(ui::IDOK);
        return true;
    }
    if (id == 100 && mode_ == 1) {
        OnPrint();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CShowPingZhengDlg::OnSave() {
    ui::SaveFileRequest request;
    request.defaultExtension = "bmp";
    request.fileName = orderNo_;
    request.promptOverwrite = true;
    const std::string path = ui::RunSaveFileDialog(GetSafeHwnd(), request);
    if (path.empty()) return;  // cancelled: nothing is written
    (void)ui::SaveImageByExtension(VoucherImage(), path);
}

void CShowPingZhengDlg::OnPrint() {
    // NoPrinter is the one outcome that brings up a hint.
    if (procure::PrintPicture(VoucherImage(), "交易凭证") == procure::PrintOutcome::NoPrinter)
        ShowHintMessage(GetSafeHwnd(), "请设置默认打印机", 1);
}

