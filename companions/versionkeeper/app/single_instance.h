#pragma once

#include <memory>
#include <string>

#include "platform/named_mutex.h"

// The mutex that marks the running instance; nothing when another instance of
// that name already runs.
std::unique_ptr<platform::NamedMutex> AcquireSingleInstance(const std::string& name);
