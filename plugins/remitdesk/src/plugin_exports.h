#pragma once

#include <cstdint>
#include <memory>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "platform/ui/window.h"

// The bodies of the exports the payout and fund-collection plug-ins have in
// common. Nothing thrown reaches the host.
namespace remit {

std::uint64_t KeepHostMain(std::uint64_t hwnd);
void SetParamFromHost(const char* name, const char* value);
int CopyParamToHost(const char* name, char* value);
// The first ShowForm's record, kept for the plug-in and read by the request heads.
void AdoptHost(HostContext* ctx);

// The plug-in's window, made under `parent` by the first call that brings the
// host's record (`prepare` runs on that record first); null while there is none.
template <class Main, class Prepare>
Main* OpenMainWindow(std::unique_ptr<Main>& main, std::uint64_t parent, HostContext* ctx, Prepare&& prepare) {
    if (main) return main.get();
    if (!ctx) return nullptr;
    AdoptHost(ctx);
    prepare(*ctx);
    main = std::make_unique<Main>(platform::ui::FromHandle(parent));
    if (!main->CreateModeless()) {
        main.reset();
        return nullptr;
    }
    return main.get();
}

template <class Main>
void ActionTo(const std::unique_ptr<Main>& main, int kind, const char* text) {
    try {
        if (main) main->Action(kind, text ? text : "");
    } catch (...) {
    }
}

template <class Main>
int RouteKeyTo(const std::unique_ptr<Main>& main, MSG* msg) {
    try {
        return main && msg ? main->RouteKey(*msg) : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace remit
