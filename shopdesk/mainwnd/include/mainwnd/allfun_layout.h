#pragma once

#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "mainwnd/button_vectors.h"
#include "platform/ui/types.h"

// Where the all-functions page puts its group buttons and tiles: held entries
// first, the catalogue's missing ones greyed after them. Pictures are named by
// their file (image folder + base + ".png", "_dis.png" when greyed).
namespace allfun {

struct Tile {
    std::string code;
    std::string caption;
    platform::ui::Rect rect;
    std::string image;      // empty: no usable picture
    bool restricted = false;
    bool notify = true;     // posts its code to the page when clicked
    bool hoverCursor = false;
    std::string group;      // the row's group code (tiles), or the header's own code
};

struct PageLayout {
    std::vector<Tile> headers;
    std::vector<std::vector<Tile>> rows;  // one per header that is a group code, in header order
};

inline constexpr int kHeaderLeft = 24, kHeaderTop = 57, kHeaderStep = 92;
inline constexpr int kRowLeft = 120, kRowTop = 57, kRowStep = 90, kTileStep = 90, kTileSize = 50;
inline constexpr int kMaxHeaders = 23;

// topMenu: the top-level entries in the main window's order; vectors: the
// seven function lists by group with their permitted bytes.
PageLayout LayoutPage(const std::vector<MenuEntry>& topMenu, const ButtonVectors& vectors,
                      const std::string& imageDir);

}  // namespace allfun
