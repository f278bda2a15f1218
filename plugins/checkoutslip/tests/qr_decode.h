#pragma once

#include <string>

#include "platform/ui/image.h"

// The text of the QR code in the picture as zbar reads it (empty when it
// finds none); the picture gets a white margin first, and a small one is
// enlarged four times.
std::string DecodeQr(const platform::ui::Image& picture);
