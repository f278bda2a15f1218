#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "termfleet/tms_relay.h"

int main() {
    platform::NamedMutex single("termfleet");
    if (!single.valid() || single.alreadyExisted()) return 0;
    (void)single.Wait(std::chrono::milliseconds(0));
    termfleet::TmsStore store;
    termfleet::TmsRelay relay(store, {});
    const int rc = relay.RunTerminalUpdate(termfleet::ReadServerAddress(platform::ProgramDir().string()));
    return rc == -1 ? 1 : 0;
}
