#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/web_view.h"

struct HostContext;

// The online customer-service panel: the call-centre page in a web view that
// fills the window. The page is loaded again on every show.
class COnLineDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 110;
    static constexpr int kIdBrowser = 10021;
    static constexpr int kWidth = 120, kHeight = 440;
    // config.xml Info/"CallCenterHost": the service provider's web host
    // ("http://host/"); the portal base address when it is empty.
    static constexpr const char* kHostKey = "CallCenterHost";

    COnLineDlg(platform::ui::Window* parent, const HostContext* ctx);
    ~COnLineDlg() override;

    // Makes the window hidden, as the template without WS_VISIBLE does.
    bool CreatePanel();
    std::string PageAddress() const;
    platform::ui::WebView& browser() { return m_browser; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnShowWindow(bool show, unsigned status) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnPaint() override;

private:
    const HostContext* m_ctx;
    platform::ui::WebView m_browser;
    bool m_ready = false;  // made: a show notification loads the page
};
