#pragma once

#include <string>

// Where the navigation panel puts a group's buttons and which pictures they
// show, without windows.

// A button's rectangle in the panel's client area.
struct ButtonCell {
    int left, top, right, bottom;
};

// The cell of the i-th entry (from 0) of a group: four 132 x 135 cells to a
// row. Rows follow one another, so that every entry of a long group keeps a
// cell of its own.
ButtonCell CellOf(int index);
// The height the rows of `count` entries need (their bottom edge plus the
// top margin); below the panel's height no scrolling is needed.
int RowsHeight(int count);

// The picture name of an entry of a group ("" when the group has none for it).
std::string ImageKey(int group, const std::string& id);

// The four pictures of a button; an entry without a key gets names of no file.
struct ButtonImages {
    std::string normal, hover, pressed, disabled;
};
ButtonImages ButtonImagesFor(const std::string& imageDir, int group, const std::string& id);

