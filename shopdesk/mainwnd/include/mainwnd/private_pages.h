#pragma once

#include <chrono>
#include <string>
#include <vector>

// Filled pages that hold the user's password for the browser: written
// owner-only under an unpredictable name in the user's private runtime folder
// (never the program directory), handed to the browser, and removed once it
// has had time to read them, and at the latest when the program ends.
namespace privatepages {

// How long a shown page stays for the browser to read it.
inline constexpr std::chrono::seconds kKeepFor{30};

// Writes and shows the page; false when it could not be written or opened
// (nothing is left behind then).
bool Show(const std::string& html);
// Removes the pages shown longer ago than `age`.
void Sweep(std::chrono::seconds age = kKeepFor);
// Removes every page (the exit).
void RemoveAll();
// The pages kept now.
std::vector<std::string> Kept();

}  // namespace privatepages
