/*
 * Keeps a connection to the push server and turns what arrives into stored notices and effects.
 * RunPushChannel connects, sends the login text, then reads in short waits; JsonStreamSplitter
 * cuts the bytes into JSON texts, and StorePushedNotice files each one and calls the effects. Any
 * lost or failed connection leads back to the top of the outer loop, which waits before it tries
 * again. The stop flag is checked in every loop.
 */
#include "alertwindow/push_channel.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "alertwindow/json_stream.h"
#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/json_text.h"
#include "base/public_data.h"
#include "base/server_request.h"
#include "platform/clock.h"
#include "platform/socket.h"

using namespace std::chrono_literals;

namespace {

constexpr std::size_t kReadSize = 10240;

bool Blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

// Waits `ms` of the tick clock; false when stopped meanwhile.
bool WaitTicks(std::uint32_t ms, const platform::StopFlag& stop) {
    const std::uint32_t start = platform::TickCount();
    // Unsigned subtraction survives the wrap of the 32-bit counter: from 4294967290 to 10 is 16
    // ms. The short sleeps let a stop request through quickly.
    while (std::uint32_t(platform::TickCount() - start) < ms) {
        if (stop.requested()) return false;
        platform::SleepMs(20);
    }
    return !stop.requested();
}

}  // namespace

void StorePushedNotice(const Json::Value& text, NoticeStore& store, std::atomic<int>& pushCounter,
                       const PushEffects& effects) {
    // Without an InfoData object all fields come out empty, and the blank Id ends the work below.
    NoticeRecord r = NoticeFromJson(text.isObject() ? text["InfoData"] : Json::Value());
    // A pushed notice is new, whatever IsRead says.
    r.read = false;
    store.SetCurrent(r);
    const int kind = NoticeNumber(r.Type);
    if (Blank(r.Id)) return;
    (void)store.Append(r);
    // The notice is already stored at this point; an Id that is not a positive number only goes
    // without the effects below.
    if (NoticeNumber(r.Id) <= 0) return;
    WriteLog("消息提醒", "有一条新的消息来了....");
    const int count = ++pushCounter;
    // The first counted push stays without a pop-up if it is of kind 3; a first push of another
    // kind, and kind 3 from the second on, do pop up.
    if (!(kind == 3 && count == 1) && effects.popup) effects.popup(r);
    if (effects.caption) effects.caption(kind);
    // Comes after the append, so the reported number includes this notice.
    if (effects.reportUnread) effects.reportUnread();
}

std::string BuildPushLogin(CServerRequest& request) {
    char merch[20] = {};
    LookupNamedValue("CYMERCHID", merch, sizeof merch);
    request.SetSectionName(3, "UserData");
    request.FillHeadFromConfig("7022", GetTimeHHMMSS(), 3);
    request.AddRequestField(3, "MerchNo", merch);
    std::string text = request.ComposeRequestText();
    request.SetSectionName(3, "userData");
    // Ends the login with a newline, adding one only where the composed text lacks it.
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

void RunPushChannel(const PushOptions& options, CServerRequest& request, NoticeStore& store,
                    std::atomic<int>& pushCounter, const PushEffects& effects, const platform::StopFlag& stop) {
    char line[80];
    std::snprintf(line, sizeof line, "IP:%s,port:%d", options.host.c_str(), options.port);
    WriteLog("新消息查询接口", line);
    for (bool first = true; !stop.requested(); first = false) {
        // The first attempt starts at once; each later one waits retryMs, whether the connect, the
        // send or the reading ended the one before.
        if (!first && !WaitTicks(options.retryMs, stop)) return;
        platform::TcpClient socket;
        if (socket.Connect(options.host, std::uint16_t(options.port), 5000ms) != platform::NetError::Ok) {
            WriteLog("connect socket failed");
            continue;
        }
        WriteLog("connect socket successful");
        // Built anew for each connection, so its head carries the present time.
        const std::string login = BuildPushLogin(request);
        WriteLog("socket开始接收新消息");
        if (socket.Send(login.data(), login.size(), 5000ms) != platform::NetError::Ok) {
            WriteLog("socket send failed");
            continue;
        }
        // One for each connection: half a text left from a broken connection must not be joined to
        // the next one's bytes.
        JsonStreamSplitter splitter(options.maxText);
        std::vector<char> buffer(kReadSize);
        while (!stop.requested()) {
            std::size_t got = 0;
            // The short timeout is no error; it brings the loop back to check the stop flag while
            // the server is silent.
            const platform::NetError e = socket.Receive(buffer.data(), buffer.size(), got, 200ms);
            if (e == platform::NetError::Timeout) continue;
            if (e != platform::NetError::Ok || got == 0) break;
            std::vector<std::string> texts;
            const bool inStep = splitter.Feed(buffer.data(), got, texts);
            for (const auto& t : texts) {
                Json::Value value;
                if (!ParseJsonText(t, value)) WriteLog("parse json failed\n");
                else StorePushedNotice(value, store, pushCounter, effects);
            }
            // Texts completed before the overlong one have been handled above; the stream is then
            // given up and a new connection starts clean.
            if (!inStep) {
                WriteLog("socket收到的消息过长,断开连接");
                break;
            }
            platform::SleepMs(100);
        }
        socket.Close();
    }
}
