#pragma once

#include <map>
#include <string>

// The signed-in user's permission text, "name<sep>value|name<sep>value|...":
// parsed into whole names, so that "12" never reads the entry of "120".
class PermissionText {
public:
    PermissionText() = default;
    explicit PermissionText(const std::string& auth) { Assign(auth); }
    void Assign(const std::string& auth);
    const std::string& text() const { return text_; }

    // Permitted unless the name has a closed entry whose value is not "true";
    // an absent name, or an entry without its closing "|", is permitted.
    bool IsPermitted(const std::string& name) const;
    // Names separated by ","; permitted when one of them is.
    bool IsAnyPermitted(const std::string& names) const;

private:
    std::string text_;
    std::map<std::string, std::string> closed_;  // name -> value of its first closed entry
};
