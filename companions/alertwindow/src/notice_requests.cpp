/*
 * Asks the server for the notice list (7021) page by page and for one notice's content (7023), and
 * puts the results into a NoticeStore. Both calls share one pattern on the request object: section
 * 3 is named UserData while the request is built and sent, then set back to userData on success,
 * failure and exception alike. Failures are logged and not thrown on, so a caller sees them as a
 * shorter list or an empty text.
 */
#include "alertwindow/notice_requests.h"

#include <algorithm>
#include <cstdio>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/public_data.h"
#include "base/server_request.h"

namespace {

constexpr const char* kTag = "消息提醒";
// Not sent to the server: it only turns the total into a number of pages. If replies carried fewer
// notices than this, the loop would stop before the end of the list.
constexpr int kPageSize = 20;
// However many notices a reply claims: a list longer than this many pages, or
// a page of more items than this, is a server fault.
constexpr int kMaxPages = 200;
constexpr Json::ArrayIndex kMaxPageItems = 1000;

std::string MerchantNumber() {
    char merch[20] = {};
    LookupNamedValue("CYMERCHID", merch, sizeof merch);
    return merch;
}

std::string Field(const CServerRequest& request, const char* name) {
    char buffer[100] = {};
    request.JsonFieldText(name, buffer, sizeof buffer);
    return buffer;
}

bool Blank(const std::string& s) {
    // An empty string counts as blank too, since nothing other than a space is found in it.
    return s.find_first_not_of(' ') == std::string::npos;
}

void LogFailure(const char* code, int result, const char* message) {
    char line[1200];
    // snprintf cuts a long server message to the buffer, so the log line may end early.
    std::snprintf(line, sizeof line, "请求失败%s 返回代码%d 返回消息%s", code, result, message);
    WriteLog(kTag, line);
}

}  // namespace

void FetchNoticeList(CServerRequest& request, NoticeStore& store,
                     const std::function<void(const NoticeRecord&)>& popup, const std::function<bool()>& stopped) {
    const std::string merch = MerchantNumber();
    // Emptied before the first request, so a failed fetch leaves no notices from an earlier one;
    // pages stored before a later failure stay.
    store.Clear();
    int offset = 0;
    int pages = 1;
    bool counted = false;
    const auto stop = [&stopped] { return stopped && stopped(); };
    try {
        for (int page = 0; page < pages && page < kMaxPages; ++page) {
            if (stop()) break;
            request.SetSectionName(3, "UserData");
            request.FillHeadFromConfig("7021", GetTimeHHMMSS(), 3);
            request.AddRequestField(3, "StartNum", std::to_string(offset));
            request.AddRequestField(3, "MerchNo", merch);
            char message[kRequestMessageSize] = {};
            const int result = request.SendAndUnpack(message);
            // Set back before the result is looked at, so the break and return paths below leave
            // the request in its usual state.
            request.SetSectionName(3, "userData");
            WriteLog(kTag, "7021");
            if (result != 0) {
                // Asking again from the same offset would ask for ever.
                LogFailure("7021", result, message);
                break;
            }
            const std::string batch = Field(request, "ThisBatchTotal");
            const std::string num = Field(request, "Num");
            if (!counted) {
                counted = true;
                WriteLog(kTag, ("商户号: " + merch + " 一共获得" + num + "条消息").c_str());
            }
            const int total = NoticeNumber(num);
            // Rounds up: 45 notices give 2 full pages and 1 more for the last 5. The total is read
            // again from each reply, so the page count follows a list that changes during the
            // fetch. An empty Num gives 0 and ends the loop after this page.
            pages = total / kPageSize + (total % kPageSize != 0 ? 1 : 0);
            if (batch.empty()) continue;
            const Json::Value& reply = request.ParsedReply();
            // No more items than the reply has members, whatever its count says.
            const int held = reply.isObject() ? int(std::min<Json::ArrayIndex>(reply.size(), kMaxPageItems)) : 0;
            // The smaller of claim and content: a claim of 500 in a reply with 22 members gives
            // 22.
            const int count = std::min(NoticeNumber(batch), held);
            // Moves on by the whole batch, including items skipped below as missing or blank, so
            // the next page does not ask for them again. A negative count must not move it back.
            offset += std::max(count, 0);
            int present = 0;
            for (int i = 0; i < count; ++i) {
                if (stop()) return;
                const std::string name = "InfomationData" + std::to_string(i);
                if (!reply.isMember(name)) continue;
                ++present;
                const NoticeRecord r = NoticeFromJson(reply[name]);
                // Logged, not boxed: a box would hold the fetch until someone answers it.
                if (r.Title.find("null") != std::string::npos) WriteLog(kTag, r.Title.c_str());
                if (Blank(r.Title)) continue;
                // Each notice goes in front of the one before, so the list ends up in reverse
                // order of arrival. A kind without a list is dropped here and cannot pop up.
                if (!store.InsertFront(r)) continue;
                // Called after the insert and outside the store's lock, so the callback may use
                // the store itself.
                if (NoticeNumber(r.Type) == 3 && !r.read && popup) popup(r);
            }
            if (present == 0) break;  // a page without notices: nothing further to page through
        }
    } catch (...) {
        // The exception ends here; notices stored so far are kept.
        request.SetSectionName(3, "userData");
    }
}

// Returns an empty string when the request fails, throws, or names a notice the store does not
// hold, so callers cannot tell these apart from an empty content.
std::string FetchNoticeContent(CServerRequest& request, NoticeStore& store, int kind, const std::string& id) {
    const std::string merch = MerchantNumber();
    try {
        request.SetSectionName(3, "UserData");
        request.FillHeadFromConfig("7023", GetTimeHHMMSS(), 3);
        request.AddRequestField(3, "infoID", id);
        request.AddRequestField(3, "MerchNo", merch);
        char message[kRequestMessageSize] = {};
        const int result = request.SendAndUnpack(message);
        WriteLog(kTag, "7023");
        request.SetSectionName(3, "userData");
        if (result != 0) {
            LogFailure("7023", result, message);
            return {};
        }
        char line[200];
        std::snprintf(line, sizeof line, "商户ID %s  ID %d 读取成功，变为已读状态", merch.c_str(), NoticeNumber(id));
        WriteLog(kTag, line);
        // Here the fields sit at the top of the reply, not under a numbered member as in the list.
        const std::string content = NoticeFromJson(request.ParsedReply()).Content;
        return store.SetContent(kind, id, content) ? content : std::string();
    } catch (...) {
        request.SetSectionName(3, "userData");
        WriteLog(kTag, "请求失败7023 出现异常！");
        return {};
    }
}
