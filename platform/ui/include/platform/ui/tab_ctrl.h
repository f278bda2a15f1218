#pragma once

#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/window.h"

namespace platform::ui {

// Notification codes of the tab strip (WM_NOTIFY lParam).
constexpr int TCN_SELCHANGE = -551;
constexpr int TCN_SELCHANGING = -552;

// A tab strip of fixed-size picture tabs laid out left to right from the top
// left corner. A click on a tab selects it and tells the parent WM_NOTIFY
// (wParam the strip's id, lParam TCN_SELCHANGE); SetCurSel selects without
// telling, as on the system. Each tab draws its picture at full size; its text
// (if any) is drawn under the picture.
class PLATFORM_API TabCtrl : public Window {
public:
    TabCtrl();
    void SetItemSize(Size size);
    Size GetItemSize() const { return itemSize_; }
    int InsertItem(int index, const std::string& text, const Image& image);
    void DeleteAllItems();
    int GetItemCount() const { return int(items_.size()); }
    // -1 without tabs.
    int GetCurSel() const { return cur_; }
    // The previous selection; -1 and no change for an index out of range.
    int SetCurSel(int index);
    void SetItemImage(int index, const Image& image);
    const Image& GetItemImage(int index) const;
    Rect GetItemRect(int index) const;
    // The tab under a client point, or -1.
    int HitTest(Point pt) const;

protected:
    void OnPaint() override;
    void OnLButtonDown(unsigned flags, Point pt) override;

private:
    struct Item {
        std::string text;
        Image image;
    };
    std::vector<Item> items_;
    Size itemSize_{60, 20};
    int cur_ = -1;
};

}  // namespace platform::ui
