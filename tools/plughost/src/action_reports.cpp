#include "plughost/action_reports.h"

#include "platform/ui/app.h"
#include "sim/frontend_server.h"

std::vector<std::string> ReportedActions(const sim::FrontEndServer& fe, std::size_t atLeast) {
    std::vector<std::string> labels;
    platform::ui::PumpMessagesUntil(
        [&] {
            labels.clear();
            for (const auto& r : fe.requests()) {
                if (r.transType != "1009") continue;
                if (auto m = sim::parseJson(r.message())) labels.push_back((*m)["UserData"]["name"].asString());
            }
            return labels.size() >= atLeast;
        },
        std::chrono::seconds(5));
    return labels;
}
