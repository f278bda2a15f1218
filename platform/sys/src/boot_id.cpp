/*
 * Reads the kernel's boot id line, giving an empty string on failure.
 */
#include "platform/boot_id.h"

#include <fstream>

namespace platform {

std::string BootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return in ? id : std::string();
}

}  // namespace platform
