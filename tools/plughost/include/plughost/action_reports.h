#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sim {
class FrontEndServer;
}

// The labels of the user-action reports (1009) the front end received, in
// order, waiting (and pumping messages) until there are at least `atLeast`
// or a few seconds passed: the reports run on the plug-ins' workers.
std::vector<std::string> ReportedActions(const sim::FrontEndServer& fe, std::size_t atLeast);
