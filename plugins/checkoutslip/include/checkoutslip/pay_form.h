#pragma once

#include <cstdint>

#include "base/plugin_abi.h"

struct HostContext;

// ShowPayForm: keeps the host context and the store path, runs the payment
// form modally over `parent` and takes the paid flag as the reported one.
void RunPayForm(std::uint64_t parent, HostContext* ctx, PayWayList* list);
