#pragma once

#include <cstdint>
#include <functional>

#include "base/plugin_abi.h"

struct HostContext;
class CCertainPayDlg;

// ShowPayForm: keeps the host context and the store path, runs the payment
// form modally over `parent` and takes the paid flag as the reported one.
void RunPayForm(std::uint64_t parent, HostContext* ctx, PayWayList* list);

// Tests and the screens program: called with the form once it runs (inside
// its modal loop); an empty function removes the hook.
void SetPayFormOpenedHook(std::function<void(CCertainPayDlg&)> hook);
