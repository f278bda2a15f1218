#pragma once

#include <string>

#include "alertwindow/label.h"
#include "alertwindow/notice_record.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/web_view.h"

class CalertwindowDlg;

// The texts of the order detail's codes: the transaction kind (Type, table A)
// and the pay kind (TransType, table B); a code in neither is shown as received.
std::string TransactionKindText(const std::string& code);
std::string PayKindText(const std::string& code);
// The card number as it may be written down: its first six and last four digits.
std::string MaskedCardNo(const std::string& cardNo);
// The address of an http(s) page; empty (and logged) when it is not one or
// is longer than 1023 characters.
std::string CheckedPageAddress(const std::string& address);

// The web page of one notice: base + "PCviewinfo.jsp?infoid=" + the id, shown
// when the child is shown.
class CIEChildbaseDlg : public platform::ui::Dialog {
public:
    static constexpr int kBrowserId = 1050;
    CIEChildbaseDlg(std::string baseAddress, platform::ui::Window* parent);
    void SetInfoId(const std::string& id) { id_ = id; }
    std::string PageAddress() const;
    platform::ui::WebView& browser() { return browser_; }

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    std::string base_;
    std::string id_;
    platform::ui::WebView browser_;
};

// What both notice dialogs share: "返回首页" (14003) hides the message window,
// tells the host and closes with the home flag; "系统消息" (1026) closes and
// shows the message window.
class CNoticeDialog : public platform::ui::Dialog {
public:
    static constexpr int kHomeId = 14003, kMessagesId = 1026, kOperatorId = 14002;
    explicit CNoticeDialog(CalertwindowDlg& app) : app_(app) {}
    void SetOperatorRole(const std::string& role) { role_ = role; }
    void OnReturnHome();
    void OnShowMessages();
    bool home() const { return home_; }

protected:
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}
    CalertwindowDlg& app_;
    std::string role_;

private:
    bool home_ = false;
};

// The order-document notice "调单通知": the transaction's details by 7013 and
// the button opening the voucher upload page.
class CDiaoorderdlg : public CNoticeDialog {
public:
    static constexpr int kUploadId = 1027;

    explicit CDiaoorderdlg(CalertwindowDlg& app);
    // 0 loaded, 1 the request failed, -1 the reply had no userData.
    int SetNotice(const NoticeRecord& record);
    void OnUploadVoucher();
    // The upload page's address for this order.
    std::string UploadAddress() const;
    std::string LabelText(int id) const;

    struct Details {
        std::string orderNo, amount, type, transType, time, cardNo;
    };
    const Details& details() const { return details_; }

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child, unsigned) override;

private:
    NoticeRecord notice_;
    Details details_;
    CUILabel labels_[10];
    platform::ui::Static operator_;
    CUIButton homeButton_, messages_, upload_;
};

// One system notice or news item: its texts and its page from the server.
class CDetatiledmsgdlg : public CNoticeDialog {
public:
    static constexpr int kTitleId = 1002, kDateId = 1035, kSourceId = 1036, kContentId = 1003;

    explicit CDetatiledmsgdlg(CalertwindowDlg& app);
    void SetNotice(const NoticeRecord& record);
    CIEChildbaseDlg& page() { return page_; }
    std::string Text(int id) const;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }

private:
    std::string content_, title_, sendDate_;
    bool laidOut_ = false;
    CUIButton messages_, homeButton_;
    platform::ui::Static operator_, date_, source_;
    CLabel titleLabel_, contentLabel_;
    CIEChildbaseDlg page_;
};
