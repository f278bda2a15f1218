#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The marketing service's signing key (four characters); the product ships
// the same value as the default of its setting.
inline constexpr const char* kMarketingTestKey = "Mk7Q";

// One stored-value card the member service knows.
struct MemberCard {
    std::string phone;
    std::string cardNo;
    std::string memberName;
    std::string amount;  // balance, yuan
    std::string jfen;    // points
    std::string status;  // "0" normal, "1" lost, "7" closed, "9" not activated
};

struct MemberServiceRequest {
    std::string path;  // without the base ("member/getInfo", "algdate")
    std::string body;  // as sent
    std::map<std::string, std::string> fields;  // the form's values, percent-decoded
    bool macOk = false;                          // algdate: r9_mac signs the body before it
};

// The merchant's member and marketing services on the forms download base:
// form bodies in, the services' replies out. "member/getInfo" answers the
// cards whose phone or card number is the "phone" value as a JSON array, or
// "01" when none; "algdate" checks r9_mac (MD5, lower case, of the body before
// "&r9_mac=" followed by the key) and answers r4_result "03" on a bad one,
// else "00" with nine tenths of the amount, one point a yuan, a package name
// and the card's grade. Every request is recorded.
class MemberServices {
public:
    explicit MemberServices(std::string marketingKey = kMarketingTestKey);
    ~MemberServices();
    MemberServices(const MemberServices&) = delete;
    MemberServices& operator=(const MemberServices&) = delete;

    // "http://127.0.0.1:<port>/", the download base as clients keep it.
    std::string baseUrl() const;
    void addCard(MemberCard card);
    // The next answers of a service (path as above), body as given; an empty
    // optional closes the connection without an answer. Served in order, the
    // last one for every later request.
    void script(const std::string& path, std::optional<std::string> body);
    void clearScripts();
    // Every later answer waits this long first.
    void setDelay(std::chrono::milliseconds delay);
    std::vector<MemberServiceRequest> requests() const;
    bool waitFor(const std::string& path, std::size_t n, std::chrono::milliseconds timeout) const;

    // MD5 of the text as 32 lower-case hexadecimal digits.
    static std::string md5Hex(const std::string& text);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace sim
