#pragma once

#include <string>

// The update decision of a login answer's VerStatus (kind, software flag, data
// flag) against the current program and data versions.

// A is newer than B: over A's length (B read as ending in zero characters) the
// first differing character is greater in A.
bool IsNewerVersion(const std::string& a, const std::string& b);
// Prefix (up to nine characters before the first digit) of A equals B's over
// B's prefix, and A's rest from the first digit is greater as a text.
bool IsNewerByParts(const std::string& a, const std::string& b);

bool ShouldUpdate(const std::string& verStatus, const std::string& newSoftVer, const std::string& newDataVer,
                  const std::string& currentSoftVer, const std::string& currentDataVer);
