#pragma once

#include <QImage>

#include <vector>

#include "picture_table.h"

// Draws the suite's pictures: original drawings from a row of the table
// (gradients, shapes and the caption in the installed CJK face).
namespace pictures {

// The picture of a row; for an animation its first frame.
QImage Draw(const Entry& e);
// The frames of an animation row.
std::vector<QImage> DrawFrames(const Entry& e);

}  // namespace pictures
