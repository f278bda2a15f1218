#pragma once

#include <functional>
#include <string>

// Whether the address is an absolute http or https address without blanks or
// control characters: the only kind handed to the desktop's opener.
bool IsWebAddress(const std::string& address);

// Percent-encoding of a value put into an address: every byte but A-Z a-z 0-9 - . _ ~
// as %XX (GBK bytes one by one).
std::string PercentEncode(const std::string& value);

// Hands a web address to the desktop's opener (the default browser); false when it
// is not a web address or could not be started.
bool OpenWebAddress(const std::string& address);

// A new mail to the address (the address alone, checked; no shell). The
// installed opener, when there is one, gets "mailto:" and the address.
bool OpenMailAddress(const std::string& address);

// Shows a private page (platform/private_file.h) in the user's browser; the
// installed opener gets "file://" and the path.
bool OpenPrivatePage(const std::string& path);

// Replaces the opener of this module (tests, a host with its own web view); empty
// restores the desktop's opener.
void SetUrlOpener(std::function<bool(const std::string& address)> opener);
