#pragma once

#include "platform/ui/types.h"

// The windows inside a plug-in's page as the host reaches them: by handle
// and control id only, the plug-in's classes being its own.
//
// The first window at any depth inside `top` with the control id whose
// parent also holds a window with `siblingId` (ids repeat across the pages
// of one plug-in; a page is told by two of its controls); a shown one before
// a hidden one; 0 when there is none.
platform::ui::Hwnd FindChildBeside(platform::ui::Hwnd top, int id, int siblingId);
// The first window at any depth inside `top` with the control id, a shown one
// before a hidden one; 0 when there is none.
platform::ui::Hwnd FindChild(platform::ui::Hwnd top, int id);
