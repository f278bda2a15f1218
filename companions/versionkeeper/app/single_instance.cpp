#include "single_instance.h"

std::unique_ptr<platform::NamedMutex> AcquireSingleInstance(const std::string& name) {
    auto mutex = std::make_unique<platform::NamedMutex>(name);
    if (!mutex->valid() || mutex->alreadyExisted()) return nullptr;
    (void)mutex->Wait(std::chrono::milliseconds(0));  // held for the program's life
    return mutex;
}
