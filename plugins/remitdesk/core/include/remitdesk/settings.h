#pragma once

#include <chrono>
#include <memory>
#include <string>

class CXmlDocument;

// The plug-in's settings: config.xml Info keys under the program directory,
// each with the value the product ships as its default.
namespace remit {

std::string InfoValue(const std::string& programDir, const char* key, const char* fallback);

// The Info section read once, for a caller that needs several of its keys
// (each InfoValue loads and parses the file).
class InfoSettings {
public:
    explicit InfoSettings(const std::string& programDir);
    ~InfoSettings();
    InfoSettings(const InfoSettings&) = delete;
    InfoSettings& operator=(const InfoSettings&) = delete;
    // As InfoValue: `fallback` when the file, the section or the key is
    // missing or the value is empty.
    std::string Value(const char* key, const char* fallback) const;

private:
    std::unique_ptr<CXmlDocument> doc_;  // null: no section to read
};
// A pause in milliseconds (negative counts as 0); `fallback` when the key is missing.
std::chrono::milliseconds InfoMillis(const std::string& programDir, const char* key,
                                     std::chrono::milliseconds fallback);

// The customer-service telephone of the thank-you line and the refusal box.
std::string ServiceTel(const std::string& programDir);
std::string ServiceTel(const InfoSettings& info);
// The address of the online demonstration (功能演示); empty: not offered yet.
std::string DemoUrl(const std::string& programDir);

// The card dialog's pauses: before the sale (1000 ms), after a paid result
// (1500 ms) and before closing (500 ms).
struct Pauses {
    std::chrono::milliseconds settle{1000}, shown{1500}, close{500};
};
Pauses ReadPauses(const std::string& programDir);
Pauses ReadPauses(const InfoSettings& info);

// What the card dialog reads of the settings, each time it is made. The file
// is parsed again only when its time or size changed; one whose time is not
// yet older than the clock's step is read every time, so that an edit
// within the same step is seen too.
struct CardSettings {
    std::string tel;
    Pauses pauses;
};
CardSettings CardDialogSettings(const std::string& programDir);

// The choose dialog's pause before it lists the records (200 ms).
std::chrono::milliseconds ChooseListPause(const std::string& programDir);

}  // namespace remit
