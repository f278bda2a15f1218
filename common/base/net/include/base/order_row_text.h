#pragma once

#include <string>

#include "clientdb/records.h"

// The order-row text of the plug-in boundary (kOrderRowMembers of
// base/plugin_abi.h): the cashiers write it, the payment form reads it.

// The row as one compact JSON object, members in the boundary's names.
std::string WriteOrderRowText(const clientdb::OfflineOrderHead& row);
// False when the text is no JSON object or one of the boundary's members is
// not a text; members it does not name are left out of the row (and empty).
bool ReadOrderRowText(const std::string& text, clientdb::OfflineOrderHead& row);
