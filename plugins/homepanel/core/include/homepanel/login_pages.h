#pragma once

#include <string>

// Filled log-in pages hold the operator's password for the browser: written
// owner-only in the user's runtime folder (never the program directory),
// handed to the browser, removed half a minute later at the next page, and
// when the library goes. False when the page could not be written or shown.
bool ShowLoginPage(const std::string& html);
