#pragma once

#include <string>

namespace clientdb {
class CClientDb;
}
using clientdb::CClientDb;

// The terminal's feature flag "ApFte_2_8" of the payment store (open on
// brisko.sqlite): at most 9 characters of the last row's value, empty when
// there is none. "Z1" at its start selects the pass-through road.
std::string ReadApFteParam(CClientDb& store);
