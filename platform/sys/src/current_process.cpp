/*
 * Wraps getpid so that callers get a plain int.
 */
#include <unistd.h>

#include "platform/process.h"

namespace platform {

int CurrentProcessId() {
    return int(::getpid());
}

}  // namespace platform
