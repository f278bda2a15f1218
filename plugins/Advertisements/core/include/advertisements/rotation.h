#pragma once

#include <optional>
#include <string>
#include <vector>

#include "homepanel/list_readers.h"

// The advertisement window's pictures without windows: which entries of the
// list belong to the form, which picture shows, and what each timer does.

// "BIG" exactly gives the large form; any other type the small one.
bool IsLargeForm(const std::string& windowType);
// The window type SetWindType keeps: the value for the key "WINDOW_SIZE"
// (exactly), at most 99 bytes cut on a character boundary; empty otherwise.
std::string WindowTypeFor(const char* key, const char* value);

struct RotationTimer {
    int id;
    int period;  // milliseconds
};

class AdvertRotation {
public:
    // Entries of the form's type ("b" large, "s" small) in file order.
    AdvertRotation(bool large, const std::vector<AdvertEntry>& entries);

    const std::string& Image() const { return image_; }
    const std::string& Target() const { return target_; }
    // The timer to start when the window is made; none for timer id 0.
    std::optional<RotationTimer> First() const;
    // A timer message: true when it was the current entry's timer, which is
    // then stopped; `next` the timer to start for the successor (none when
    // the successor is missing: the current picture stays).
    bool OnTimer(int id, std::optional<RotationTimer>& next);

private:
    std::vector<AdvertEntry> entries_;
    AdvertEntry current_;
    std::string image_;
    std::string target_;
};

// The third value of the signed-in portal page: empty for a merchant with a
// bound card, else the address of key 46.
inline constexpr int kPortalAddressKey = 46;
// Whether a click opens the signed-in portal rather than the address.
bool IsPortalTarget(const std::string& target);
