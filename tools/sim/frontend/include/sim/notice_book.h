#pragma once

#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "sim/frontend_server.h"

namespace sim {

// One notice of the front end's notice book (texts GBK).
struct BookNotice {
    BookNotice(std::string id, std::string type, std::string title, std::string isRead = "0")
        : Id(std::move(id)), Type(std::move(type)), Title(std::move(title)), IsRead(std::move(isRead)) {}
    std::string Id, Type, Title, IsRead = "0", Mark, OrderNo, ImgfilePath, Url, Abstractcontent, SendDate, Content;
    bool nullFields = false;  // Mark, Url and ImgfilePath sent as "null"
};

// The notices the list query 7021 pages through (from StartNum, 20 a page,
// Num the whole count) and whose content 7023 gives (an unknown id gives an
// empty Content); every 7023 is recorded as a read mark.
class NoticeBook {
public:
    void Add(BookNotice n);
    // Num as sent, when it should differ from the book's size.
    void SetNum(const std::string& num);
    ReplyBuilder List();
    ReplyBuilder Content();
    std::vector<std::string> readMarks() const;
    // The order detail 7013 of an order-document notice, by userData OrderNo:
    // its fields in userData; an order not in the book gets a reply without
    // userData, and every order a refusal (RetCode "99") once Refuse is set.
    void AddOrder(const std::string& orderNo, std::vector<std::pair<std::string, std::string>> fields);
    void RefuseOrders(bool refuse);
    ReplyBuilder OrderDetail();
    // Scripts the three on the server for every request.
    void Serve(FrontEndServer& server);

private:
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> orders_;
    bool refuseOrders_ = false;
    mutable std::mutex mutex_;
    std::vector<BookNotice> notices_;
    std::string num_;
    std::vector<std::string> reads_;
};

}  // namespace sim
