#pragma once

#include <string>
#include <vector>

#include "platform/ui/types.h"

class CServerRequest;

// Small helpers the payout pages share. Texts are GBK.
namespace remit {

// Closes the item being built in the request under `name` (its pending item
// fields become one named object of the message).
void AddRequestItem(CServerRequest& request, const std::string& name);

// The value after `key` and `separator` in a reply text without quotes, up to
// the first `terminator` or "}"; a key preceded by a blank is preferred; no "}"
// after the value, or a missing key, gives an empty text; "null" in any case
// reads as empty.
std::string ExtractReplyValue(const std::string& text, const std::string& key, const std::string& separator,
                              const std::string& terminator);

// True for a text of exactly 11 bytes.
bool HasPhoneLength(const std::string& text);

// The colours of the rows of a band that starts at (red, green, blue) and
// brightens by one a row, at most `height` rows, ending once white is reached.
std::vector<platform::ui::ColorRef> GradientRows(int red, int green, int blue, int height);

// What to show for a failed exchange: the server's or the transport's text,
// else a word for the result code.
std::string RequestErrorText(const char* message, int rc);

}  // namespace remit
