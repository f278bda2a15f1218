#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The public data table: a process-wide ordered list of (name, value) texts that the
// request heads read. Names in use: "CYINSTID", "CYMERCHID", "SOFTVER", "HARDVER",
// "USERID", "PASSWORD", "URL". Pairs are replaced, never removed.

// Adds or replaces the pair; publishing "USERID" also sets the process-wide user
// name. Always false.
bool SetNamedValue(const std::string& name, const std::string& value);

// True and the value (cut to capacity - 1, zero-terminated) when the name is in the
// table; false with the buffer untouched otherwise.
bool LookupNamedValue(const std::string& name, char* buffer, std::size_t capacity);

// Several names read as LookupNamedValue reads each, under one hold of the table's
// lock (a request head reads five at once); `found` tells which were there.
struct NamedValueRead {
    const char* name;
    char* buffer;
    std::size_t capacity;
    bool found = false;
};
void LookupNamedValues(NamedValueRead* reads, std::size_t count);

// Every pair of the table, in its order.
std::vector<std::pair<std::string, std::string>> NamedValues();

// Process-wide texts beside the table, filled by ReadConfigIni and ReadLoginConfig.
struct PublicTexts {
    std::string merchNo;
    std::string instNo;
    std::string thirdLine;
    std::string appDir;  // program directory with a trailing separator
    std::string userName;
    std::string password;
};
PublicTexts GetPublicTexts();
void SetPublicTexts(const PublicTexts& texts);

// Empties the table and the texts (tests, a fresh bind).
void ClearPublicData();
