#pragma once

#include <string>

#include "base/url_opener.h"

// Menu entries that are pages of the merchant portal: the page's address is sent as
// the one "address" value of the portal's sign-on page (every "&" of it as "~"), so
// that the user arrives signed in. Kind 1 with a known code applies the code's row
// and reports the action (1009); any other kind or code opens the bare page base.
// Values put into the address (user name, merchant, terminal and order numbers) are
// percent-encoded. Always 0.
int OpenMenuWebPage(int kind, const std::string& unused1, const std::string& unused2, int code,
                    const std::string& pagePath, const std::string& orderNo);

// The two absolute addresses of the table (code 75: the public registration page;
// code 671: the partner service's home page), read from the settings by the host.
// While one is empty its entry opens nothing.
void SetMenuPageAddresses(const std::string& registration, const std::string& partnerHome);

// The final address that OpenMenuWebPage would open, without opening it or reporting;
// empty when nothing would open.
std::string MenuWebPageAddress(int kind, int code, const std::string& pagePath, const std::string& orderNo,
                               std::string* actionName = nullptr);
