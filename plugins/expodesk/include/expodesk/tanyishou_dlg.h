#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "expodesk/booth_lists.h"
#include "expodesk/expo_payment.h"
#include "expodesk/order_documents.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

struct HostContext;

// Sent by the hot-key settings: wParam the control id, the GBK caption as the
// message text.
constexpr std::uint32_t WM_SHORTCUT_CAPTION = 2027;

// A grid of the window showing its list: widths in twips.
class CBoothGrid : public platform::ui::Grid {
public:
    explicit CBoothGrid(CellGrid& model) : m_model(model) {}
    void SetWidths(const std::vector<int>& twips);
    // Shows the model's rows and cells.
    void Refresh();

private:
    CellGrid& m_model;
    std::vector<int> m_twips;
};

// The search field: tells the window when it gains or loses the focus.
class CSearchEdit : public platform::ui::Edit {
public:
    std::function<void()> onFocus;
    std::function<void(platform::ui::Hwnd next)> onBlur;

protected:
    void OnSetFocus(platform::ui::Hwnd old) override;
    void OnKillFocus(platform::ui::Hwnd next) override;
};

// The exhibition cashier's window (template 8000): booths found in the local
// list, selected with an amount each, paid through the payment form.
class CTanyishou : public platform::ui::Dialog {
public:
    static constexpr const char* kCaption = "岚帆台 - 摊易收收银";
    static constexpr const char* kSearchHint = "输入展位编号,名称";

    CTanyishou(platform::ui::Window* parent, HostContext* ctx);
    ~CTanyishou() override;

    PayWayList m_payWays;  // the host's list, copied

    // The window's operations, as its buttons and keys run them.
    void FillBoothList();
    void SelectBooth();
    void DeleteBooth();
    void ClearSelected(bool ask);
    void UpdateTotal();
    void Pay();
    void OpenSettings();
    void OpenDownload();
    void OnHotKey(int id);

    BoothLists& lists() { return m_lists; }
    CBoothGrid& boothGrid() { return m_gridList; }
    CBoothGrid& selectedGrid() { return m_gridSelected; }
    CSearchEdit& searchEdit() { return m_editSearch; }
    std::string totalText() const { return m_lblTotal.GetCaption(); }
    bool hintMode() const { return m_bHintMode; }
    // The start-up is over, the window at its first size.
    bool ready() const { return m_bReady; }
    const OrderDocuments& documents() const { return m_docs; }
    const PayOutcome& lastPayment() const { return m_lastPay; }
    platform::ui::Rect ChildRect(int id) const;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnPaint() override;
    void OnSize(unsigned type, int cx, int cy) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void CreateControls();
    void RegisterKeys();
    void UnregisterKeys();
    void ShowT0Texts();
    void RecordAnchors();
    void ApplyAnchors();
    void Place(int id, const platform::ui::Rect& r);
    void OnSizing(unsigned edge, platform::ui::Rect& r);
    void OnSearchChange();
    void OnSearchFocus();
    void OnSearchBlur(platform::ui::Hwnd next);
    void SetCaptionOf(unsigned id, const std::string& text);
    void RefreshGrids();
    std::string StorePath() const;

    HostContext* m_ctx;
    BoothLists m_lists;
    CBoothGrid m_gridList{m_lists.list};
    CBoothGrid m_gridSelected{m_lists.selected};
    CSearchEdit m_editSearch;
    bool m_bHintMode = true;
    bool m_bSettingSearch = false;
    bool m_bClosing = false;
    bool m_bStarted = false;
    bool m_bReady = false;
    OrderDocuments m_docs;
    PayOutcome m_lastPay;
    platform::ui::Rect m_client{};
    struct Anchor {
        int id, rule, a, b, c, d;  // the distances the control's rule keeps
    };
    std::vector<Anchor> m_anchors;
    std::array<platform::ui::Static, 6> m_pictures;  // 8000, 1176, 1180, 1182, 1185, 1189 (and 1186 below)
    platform::ui::Static m_picPayFrame;
    platform::ui::Static m_lblUser, m_lblSearch, m_lblListTitle, m_lblListNote, m_lblSelectedTitle, m_lblHelp;
    CUILabel m_lblTotalCaption, m_lblYuan, m_lblTotal;
    std::array<CUILabel, 3> m_lblT0;  // 8007, 8009, 8008
    CUIButton m_btnSettings, m_btnBack, m_btnDemo, m_btnDownload, m_btnManage, m_btnPay;
};
