#include "mainwnd/allfun_layout.h"

#include "mainwnd/allfun_catalogue.h"

#include <cstdlib>

namespace allfun {
namespace {

const std::vector<PanelButton>* ListOf(const ButtonVectors& vectors, const std::string& group) {
    for (std::size_t i = 0; i < kButtonGroups.size(); ++i)
        if (group == kButtonGroups[i].father) return &vectors.vectors[i];
    return nullptr;
}

platform::ui::Rect Square(int left, int top) { return {left, top, left + kTileSize, top + kTileSize}; }

std::vector<Tile> BuildRow(const Group& g, int row, const ButtonVectors& vectors, const std::string& imageDir) {
    std::vector<Tile> tiles;
    const int top = kRowTop + kRowStep * row;  // 90, not 92: the rows drift up against their buttons
    const std::vector<PanelButton>* held = ListOf(vectors, g.code);
    auto nextLeft = [&tiles] { return kRowLeft + kTileStep * int(tiles.size()); };
    if (held) {
        for (const auto& e : *held) {
            Tile t;
            t.code = e.id;
            t.caption = e.value;
            t.rect = Square(nextLeft(), top);
            const Function* f = FindFunction(std::atoi(e.id.c_str()), &g);
            if (f && std::to_string(f->code) == e.id)
                t.image = imageDir + f->image + (e.permitted ? ".png" : "_dis.png");
            t.restricted = !e.permitted;
            t.hoverCursor = true;
            t.group = g.code;
            tiles.push_back(std::move(t));
        }
    }
    for (int i = g.first; i < g.first + g.count; ++i) {
        const Function& f = kFunctions[std::size_t(i)];
        const std::string code = std::to_string(f.code);
        bool present = false;
        if (held)
            for (const auto& e : *held) present = present || e.id == code;
        if (present) continue;
        Tile t;
        t.code = code;
        t.caption = f.caption;
        t.rect = Square(nextLeft(), top);
        t.image = imageDir + f.image + "_dis.png";
        t.restricted = true;
        t.hoverCursor = true;
        t.group = g.code;
        tiles.push_back(std::move(t));
    }
    return tiles;
}

}  // namespace

PageLayout LayoutPage(const std::vector<MenuEntry>& topMenu, const ButtonVectors& vectors,
                      const std::string& imageDir) {
    PageLayout page;
    std::vector<const MenuEntry*> groups;
    bool homeDropped = false;
    for (const auto& e : topMenu) {
        if (!homeDropped && e.id == "0") {
            homeDropped = true;
            continue;
        }
        groups.push_back(&e);
    }
    auto header = [](int row) {
        const int top = kHeaderTop + kHeaderStep * row;
        return platform::ui::Rect{kHeaderLeft, top, kHeaderLeft + kTileSize, top + kTileSize};
    };
    int row = 0;
    for (const MenuEntry* e : groups) {
        if (row >= kMaxHeaders) break;  // the page has room for 23 group buttons
        const Group* g = FindGroup(e->id);
        Tile t;
        t.code = e->id;
        t.caption = e->value;
        t.rect = header(row);
        if (g) t.image = imageDir + g->image + ".png";
        t.group = e->id;
        page.headers.push_back(t);
        if (g) page.rows.push_back(BuildRow(*g, row, vectors, imageDir));
        ++row;
    }
    for (const auto& g : kGroups) {
        bool held = false;
        for (const MenuEntry* e : groups) held = held || e->id == g.code;
        if (held || row >= kMaxHeaders) continue;
        Tile t;
        t.code = g.code;
        t.caption = g.caption;
        t.rect = header(row);
        // The sales group has no greyed picture of its own.
        t.image = imageDir + g.image + (std::string(g.code) == "53" ? ".png" : "_dis.png");
        t.restricted = true;
        t.notify = false;
        t.group = g.code;
        page.headers.push_back(t);
        page.rows.push_back(BuildRow(g, row, vectors, imageDir));
        ++row;
    }
    return page;
}

}  // namespace allfun
