#pragma once

#include <string>

#include "platform/ui/image.h"

// Pictures of files that the controls paint again and again, decoded once and
// kept while the file's modification time and size stay the same, so a
// picture replaced on disk still shows at the next paint.
namespace imagecache {

// The picture of the file, premultiplied when asked; a null picture when the
// file does not load.
platform::ui::Image Get(const std::string& path, bool premultiplied);
void Clear();

}  // namespace imagecache
