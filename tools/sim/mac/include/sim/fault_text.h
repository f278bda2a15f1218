#pragma once

// The text form of the simulators' fault scripts: parts "name" or
// "name=value" joined by ','.

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct FaultPart {
    std::string name;
    std::optional<std::string> value;
    // The value as a count (digits only, below a billion); -1 when it is not one.
    long count() const {
        if (!value || value->empty() || value->size() > 9 ||
            value->find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stol(*value);
    }
};

inline std::vector<FaultPart> SplitFaultText(const std::string& text) {
    std::vector<FaultPart> parts;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string part = text.substr(from, comma - from);
        from = comma + 1;
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos)
            parts.push_back({part, std::nullopt});
        else
            parts.push_back({part.substr(0, eq), part.substr(eq + 1)});
    }
    return parts;
}

}  // namespace sim
