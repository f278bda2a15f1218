#include "remitdesk_state.h"

RemitState& Remit() {
    static RemitState state;
    return state;
}

std::string RemitProgramDir() {
    return Remit().ctx ? Remit().ctx->m_strAppDir : std::string();
}
