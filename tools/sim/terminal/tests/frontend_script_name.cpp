#include <typeinfo>

#include "sim/frontend_server.h"

const char* frontEndScriptTypeName() {
    return typeid(sim::Script).name();
}

int frontEndScriptDefaultStatus() {
    const sim::Script s;
    return s.drop || s.raw || s.times != -1 ? -1 : s.status;
}
