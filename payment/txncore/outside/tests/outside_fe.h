#pragma once

// The front-end simulator behind a narrow face (the terminal simulator's
// header names a type that the front end's also names).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace outsidetest {

struct Seen {
    std::string transType;
    Json::Value message;
    std::string packet;  // decoded TransDataReq, empty when none
};

class FrontEnd {
public:
    FrontEnd();
    ~FrontEnd();
    std::string url() const;
    std::vector<Seen> requests() const;
    std::vector<Seen> of(const std::string& transType) const;
    void clear();
    // Replies built from the request message; `times` requests (-1 all).
    void reply(const std::string& transType, std::function<Json::Value(const Json::Value& message)> build,
               int times = -1);
    // The default reply, changed by `edit`.
    void edit(const std::string& transType, std::function<void(Json::Value& reply)> edit, int times = -1);
    void raw(const std::string& transType, const std::string& text, int times = -1);
    void drop(const std::string& transType, int times = -1);
    void refuse(const std::string& transType, const std::string& code, const std::string& message, int times = -1);
    // The head and echoes of a reply (AppHead, CYInstNo, CYMerchNo, CYTermNo, CYOrderNo).
    static Json::Value echo(const Json::Value& message);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace outsidetest
