/*
 * Answers requests 7021, 7023 and 7013 with a page of notices, one notice's text and one order's
 * fields, looked up in lists held in memory. Serve hands the server handlers that read the book
 * afresh on each request, so changes made after Serve show up in the next reply. One mutex guards
 * the whole state, because the handlers and the callers that fill the book may run on different
 * threads.
 */
#include "sim/notice_book.h"

#include <cstdlib>

#include "sim/frontend_defaults.h"

namespace sim {

namespace {
constexpr int kPage = 20;

std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}
}  // namespace

void NoticeBook::Add(BookNotice n) {
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(n));
}

void NoticeBook::SetNum(const std::string& num) {
    std::lock_guard lock(mutex_);
    num_ = num;
}

ReplyBuilder NoticeBook::List() {
    // The handler keeps a bare pointer to this book, so the book must outlive its use by the
    // server.
    return [this](const RecordedRequest&, const Json::Value& m) {
        std::lock_guard lock(mutex_);
        Json::Value v = echoReply(m, "00", "交易成功");
        // StartNum is a zero-based index; a missing or non-text value counts as 0. A negative one
        // is raised to 0 before the cast, which would otherwise turn it into a huge index. With 45
        // notices and StartNum "40", the reply holds five entries.
        const std::size_t start = std::size_t(std::max(0, std::atoi(Text(m["UserData"]["StartNum"]).c_str())));
        std::size_t count = 0;
        for (std::size_t i = start; i < notices_.size() && count < kPage; ++i, ++count) {
            const BookNotice& n = notices_[i];
            Json::Value o(Json::objectValue);
            o["Id"] = n.Id;
            o["Type"] = n.Type;
            o["Title"] = n.Title;
            o["IsRead"] = n.IsRead;
            // With nullFields set, these fields carry the four-letter text "null", not a JSON
            // null.
            o["Mark"] = n.nullFields ? "null" : n.Mark;
            o["OrderNo"] = n.OrderNo;
            o["ImgfilePath"] = n.nullFields ? "null" : n.ImgfilePath;
            o["Url"] = n.nullFields ? "null" : n.Url;
            o["Abstractcontent"] = n.Abstractcontent;
            o["SendDate"] = n.SendDate;
            // Numbering restarts at 0 on each page and does not follow the position in the book.
            v["InfomationData" + std::to_string(count)] = o;
        }
        v["Num"] = num_.empty() ? std::to_string(notices_.size()) : num_;
        v["ThisBatchTotal"] = std::to_string(count);
        return v;
    };
}

ReplyBuilder NoticeBook::Content() {
    return [this](const RecordedRequest&, const Json::Value& m) {
        std::lock_guard lock(mutex_);
        const std::string id = Text(m["UserData"]["infoID"]);
        // The id is noted before the lookup, so unknown, empty and repeated ids are recorded too.
        reads_.push_back(id);
        Json::Value v = echoReply(m, "00", "交易成功");
        v["Content"] = "";
        // The loop runs to the end, so the last of several notices with the same Id wins.
        for (const auto& n : notices_)
            if (n.Id == id) v["Content"] = n.Content;
        return v;
    };
}

std::vector<std::string> NoticeBook::readMarks() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

void NoticeBook::AddOrder(const std::string& orderNo, std::vector<std::pair<std::string, std::string>> fields) {
    std::lock_guard lock(mutex_);
    orders_.emplace_back(orderNo, std::move(fields));
}

void NoticeBook::RefuseOrders(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseOrders_ = refuse;
}

ReplyBuilder NoticeBook::OrderDetail() {
    return [this](const RecordedRequest&, const Json::Value& m) {
        std::lock_guard lock(mutex_);
        if (refuseOrders_) return echoReply(m, "99", "查询失败");
        Json::Value v = echoReply(m, "00", "交易成功");
        // JSON names are case-sensitive: this request uses "userData", while the two notice
        // requests use "UserData".
        const std::string orderNo = Text(m["userData"]["OrderNo"]);
        for (const auto& [no, fields] : orders_)
            if (no == orderNo) {
                Json::Value data(Json::objectValue);
                for (const auto& [name, value] : fields) data[name] = value;
                v["userData"] = data;
            }
        return v;
    };
}

void NoticeBook::Serve(FrontEndServer& server) {
    server.script("7021", ReplyWith{List()});
    server.script("7023", ReplyWith{Content()});
    server.script("7013", ReplyWith{OrderDetail()});
}

}  // namespace sim
