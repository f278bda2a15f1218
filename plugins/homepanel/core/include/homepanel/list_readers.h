#pragma once

#include <string>
#include <vector>

// The two list files of the home screen, tooltip.xml and advertiseList.xml,
// flattened into one text ("&&" between fields, "||" after each entry) and
// split back into entries by their consumers.

// "id&&text||" for each element "string" of the root, the text turned from
// UTF-8 into GBK. False when the file could not be loaded (the text is then
// empty).
bool ReadTipList(const std::string& path, std::string& out);
// "timer&&loitering&&next_timer&&type&&imageName&&url||" for each element
// "string"; missing attributes give empty fields. False as above.
bool ReadAdvertList(const std::string& path, std::string& out);

// One hover tip: the button's control id and its text.
struct TipEntry {
    int id = 0;
    std::string text;
};

// One entry of the advertisement rotation.
struct AdvertEntry {
    int timer = 0;      // the window timer id while shown; 0: none
    int loitering = 0;  // milliseconds
    int nextTimer = 0;  // the timer of the entry after this one
    std::string type;   // "b" large window, "s" small strip
    std::string imageName;
    std::string url;
};

// The entries of a flattened text, trimmed at both ends first: each one up to
// the next "||"; what follows the last "||" is dropped.
std::vector<std::string> SplitListEntries(const std::string& flattened);
// The leading decimal digits as a number (none: 0).
int LeadingNumber(const std::string& text);

// Tips: the id before the first "&&", the rest (which may hold "&&") is the
// text; entries without "&&" are skipped.
std::vector<TipEntry> SplitTipList(const std::string& flattened);
// Advertisements: three numbers and two texts, then the url as the rest of the
// entry. Fields an entry lacks keep the previous entry's values.
std::vector<AdvertEntry> SplitAdvertList(const std::string& flattened);
