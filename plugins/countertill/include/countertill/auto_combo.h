#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

// The goods search box: every change of the typed text searches the local
// goods and shows at most ten one-line entries, the best match selected.
// Each entry carries the index of its search record (kNoRecord for the
// placeholder entry).
class CAutoCombox1 : public platform::ui::ComboBox {
public:
    static constexpr std::uintptr_t kNoRecord = ~std::uintptr_t(0);
    void SetProgramDir(std::string dir) { m_appDir = std::move(dir); }
    void OnSearchTextChanged();
    void FilterList();
    void ResetList();
    const std::vector<std::string>& lines() const { return m_lines; }

protected:
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    std::vector<std::string> m_lines;
    bool m_bRebuild = false;
    std::string m_appDir;
};
