#pragma once
// Texts and outcome class of a host response code. Codes arrive read as
// hexadecimal ("12" is 18, "A0" is 160); -1 stands for no code at all.

#include "codec/conversions.h"

namespace brisko {

// Sets both texts (emptied first) and returns the class: 1 accepted, 2-5 refusals.
int getactionbyrespcode(int code, codec::WideString& longText, codec::WideString& shortText);

}  // namespace brisko
