#pragma once

#include <string>
#include <vector>

#include "base/permission_text.h"

// One element "string" of tooltip.xml: a function id, its group and its permission names.
struct TipMapEntry {
    std::string id;
    std::string fatherid;
    std::string cyid;
};

// Parses the "id&&fatherid&&cyid||..." text of the settings reader. One entry
// serves all elements, so a field an element does not set keeps the previous
// element's value; text after the last "||" is ignored.
std::vector<TipMapEntry> ParseTipMap(const std::string& triples);
// The cyid of the first entry with the id; empty when none.
std::string LookupTipPermissions(const std::vector<TipMapEntry>& map, const std::string& id);
