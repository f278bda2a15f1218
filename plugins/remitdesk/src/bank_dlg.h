/*
 * Declares a dialog that owns its controls and opens them to callers by reference, so a caller can
 * preset the choices, run the search and read the list.
 */
#pragma once

#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "flatcombo/combo_box_xp.h"
#include "platform/ui/dialog.h"
#include "widgets/ui_list_ctrl.h"

// The modal bank branch lookup: the branches of a province, city and head
// bank from client.db, narrowed by a keyword.
class CRemitdeskbankdlg : public platform::ui::Dialog {
public:
    // OnCommand tells the controls apart by these ids, so they must stay distinct.
    static constexpr int kProvince = 8092, kCity = 8093, kBank = 8090, kKeyword = 8018, kSearch = 8005,
                         kList = 8006;

    explicit CRemitdeskbankdlg(platform::ui::Window* parent);
    ~CRemitdeskbankdlg() override;

    // These references point to members and are valid no longer than the dialog.
    CComboBoxXP& Province() { return province_; }
    CComboBoxXP& City() { return city_; }
    CComboBoxXP& Bank() { return bank_; }
    CUIEdit& Keyword() { return keyword_; }
    CUICListCtrl& List() { return list_; }
    void Search();

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void FillCities();

    CComboBoxXP province_, city_, bank_;
    CUIEdit keyword_;
    CUIButton search_;
    CUICListCtrl list_;
    CUILabel provinceLabel_, cityLabel_, bankLabel_, keywordLabel_;
    // Set at the first showing, so the pickers are filled once.
    bool filled_ = false;
};
