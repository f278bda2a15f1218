#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "alertwindow/notice_store.h"
#include "platform/joining_thread.h"

class CServerRequest;

// What a stored pushed notice sets off, on the worker's thread.
struct PushEffects {
    std::function<void(const NoticeRecord&)> popup;  // posts the pop-up to the window thread
    std::function<void(int kind)> caption;           // the kind's tab caption
    std::function<void()> reportUnread;              // the count to the host
};

// Reads one pushed text into the store (member InfoData): appended to its
// kind's list; an id above 0 counts, pops up (not the run's first pushed
// order-document notice), refreshes the caption and reports the unread count.
void StorePushedNotice(const Json::Value& text, NoticeStore& store, std::atomic<int>& pushCounter,
                       const PushEffects& effects);

struct PushOptions {
    std::string host;  // a dotted IPv4 address or a host name
    int port = 10001;
    std::uint32_t retryMs = 60000;  // between connection attempts, on the tick clock
    std::size_t maxText = 1024 * 1024;  // a longer text drops the connection
};

// The push connection: connect (again every retryMs after a failure or a
// break), announce with 7022, then receive notices until stopped.
void RunPushChannel(const PushOptions& options, CServerRequest& request, NoticeStore& store,
                    std::atomic<int>& pushCounter, const PushEffects& effects, const platform::StopFlag& stop);

// The 7022 line: the compact request text ending in a line feed.
std::string BuildPushLogin(CServerRequest& request);
