// A stand-in payment form for the cashier's tests: records what it is handed
// in payform_calls.txt of the program folder and answers from
// payform_answer.txt there ("<paid> <pay way>", none: not paid).

#include <cstdio>
#include <fstream>
#include <string>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "platform/export.h"

namespace {

std::string g_folder;  // known once ShowPayForm has the host record
std::string g_calls;

void Record(const std::string& line) { g_calls += line + "\n"; }

std::string Hex(const void* data, std::size_t size) {
    std::string out;
    char pair[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<const unsigned char*>(data)[i]);
        out += pair;
    }
    return out;
}

}  // namespace

extern "C" {

PLATFORM_API void SetParam(const char* name, const char* value, const void* block) noexcept {
    const std::string n = name ? name : "";
    // The block's texts, 92 bytes; the goods address after them differs per run.
    if (n == "ORDERINFO") Record("ORDERINFO=" + (block ? Hex(block, 92) : std::string("null")));
    else Record(n + "=" + (value ? value : "(null)"));
}

PLATFORM_API void SetParamdll(const char* name, void* handle) noexcept {
    Record(std::string(name ? name : "") + (handle ? "=set" : "=null"));
}

PLATFORM_API void ShowPayForm(std::uint64_t parent, HostContext* ctx, PayWayList* list) noexcept {
    g_folder = ctx ? ctx->m_strAppDir : std::string();
    Record("ShowPayForm parent=" + std::string(parent ? "set" : "0") + " ways=" + std::to_string(list ? list->size() : 0));
    std::ofstream(g_folder + "payform_calls.txt", std::ios::app) << g_calls;
    g_calls.clear();
}

PLATFORM_API bool GetPayResult(int* payWay) noexcept {
    std::ifstream in(g_folder + "payform_answer.txt");
    int paid = 0, way = -1;
    if (!(in >> paid >> way) || !paid) return false;
    if (payWay) *payWay = way;
    return true;
}
}
