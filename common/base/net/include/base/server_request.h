#pragma once

#include <json/value.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/json_reply.h"
#include "base/records.h"

// One field of a request: section 1 "AppHead", 2 "TransData", 3 the third object.
struct RequestField {
    int section = 0;
    std::string name;
    std::string value;
};

// A named object of fields, written beside the sections by SendWithItemsAndUnpack.
struct RequestItem {
    std::string name;
    std::vector<RequestField> fields;
};

// Message buffer size of the send operations (the caller's buffer holds this many bytes).
inline constexpr std::size_t kRequestMessageSize = 1024;
// Longest raw reply kept; a longer one is cut.
inline constexpr std::size_t kReplyMax = 829290;

// How this module's requests reach the front end: HttpPostJson's contract (the
// reply is the body followed by what arrived; 0 when performed). A plug-in with a
// transport of its own sets it once, with its own connection-failure text; a null
// transport or text keeps the foundations' own.
using RequestTransport = int (*)(const std::string& url, const std::string& body, std::string& reply,
                                 char* errorText, int timeoutSeconds);
void SetRequestTransport(RequestTransport transport, const char* noConnectionText);

// Process-wide values of the merchant-account request 7014.
struct MerchantAccounts {
    std::string FeePayFlag;
    std::string MerbailBank;
    std::string PayBankAcc;
};
MerchantAccounts GetMerchantAccounts();

// Builds, posts and unpacks one front-end message at a time. Fill opens an exchange
// and takes the object's re-entrant lock; SendAndUnpack and SendFlatAndUnpack release
// it; after the other sends the owner releases it with Lock(false) or by destroying
// the object. Results: 0 success, 1 refused, -1 no reply (or a code without "_"
// other than "00"), -2 exception. Texts are GBK.
class CServerRequest {
public:
    CServerRequest();  // Build
    ~CServerRequest();
    CServerRequest(const CServerRequest&) = delete;
    CServerRequest& operator=(const CServerRequest&) = delete;

    void FillHeadFromConfig(const std::string& transType, const std::string& serialNo, int sectionCount);
    void FillAppHeadOnly(const std::string& transType, const std::string& serialNo);
    void AddRequestField(int section, const std::string& name, const std::string& value);
    void AddSecondaryField(int section, const std::string& name, const std::string& value);
    void AddTopLevelField(const std::string& name, const std::string& value);

    // `message` holds kRequestMessageSize bytes, zeroed by the caller.
    int SendAndUnpack(char* message);
    int SendAndUnpackKeepLock(char* message);
    int SendWithItemsAndUnpack(char* message);
    int SendFlatAndUnpack(char* message);

    // The text check of a raw reply: 0 when it carries RetCode 00, else 1; the message
    // (sResMsg or RetMessage) into `message` (kRequestMessageSize bytes).
    int CheckReplyCode(const std::string& rawReply, char* message);

    // Readers of the parsed reply of the last send; "null" and "(null)" read as empty.
    int JsonFieldText(const std::string& name, char* buffer, std::size_t capacity) const;
    std::string JsonFieldString(const std::string& name) const;
    int JsonFieldTextOrNull(const std::string& object, const std::string& name, char* buffer,
                            std::size_t capacity) const;
    std::string JsonMemberFieldString(const std::string& object, const std::string& name) const;
    // The reply as a tree, made when first asked for after a send.
    const Json::Value& ParsedReply() const;
    // The reply of the last send read in place, valid until the next send; null
    // when there is none or it is no JSON (ParsedReply then holds what is read).
    const JsonReply* ReplyInPlace() const { return viewRead_ ? &view_ : nullptr; }

    // The value after key and separator up to the end marker or "}" of a flat text.
    std::string ReplyTextValue(const std::string& source, const std::string& key,
                               const std::string& separator, const std::string& endMarker) const;
    int ReplyTextLength() const { return static_cast<int>(keptReply().size()); }
    // Copies the kept reply (quotes removed) without its zero; buffer holds length + 1.
    void GetReplyText(char* buffer) const;
    const std::string& RequestText() const { return requestText_; }

    void Lock(bool take);
    void SetNote(const std::string& note) { note_ = note; }
    void TraceText(const std::string& text) const;

    void SetSectionName(int section, const std::string& name);
    // The name of section 1 to 3; empty for another number.
    std::string SectionName(int section) const {
        return section >= 1 && section <= 3 ? sectionNames_[section - 1] : std::string();
    }
    const std::string& Url() const { return url_; }
    void SetUrl(const std::string& url);

    // Concrete requests.
    int SendAddressReport7018(const std::string& orderNo);
    int CheckLoginIpLimit7019();
    int QueryMessages7021(int startNum);
    int QueryMerchantAccounts7014();
    int QueryCities7012(const std::string& provId, std::vector<CityRecord>& rows);
    int QueryBankBranches7012(const std::string& provId, const std::string& cityId, const std::string& bankId,
                              std::vector<BankBranchRecord>& rows);
    std::string ComposeRequestText();
    void CloseItemRecord(const std::string& itemName);

private:
    enum class Form { Plain, KeepLock, WithItems, Flat };
    int send(Form form, char* message);
    int exchange(Form form, char* message);
    const std::string& composeBody(Form form);  // the request's text, kept in requestText_
    int checkUnquoted(const std::string& text, char* message) const;
    void fillHead(const std::string& transType, const std::string& serialNo, bool wholeHead);
    void releaseHold();
    void forgetReply();
    std::string memberText(const char* name) const;
    std::string memberText(const std::string& object, const char* name) const;
    const std::string& keptReply() const;

    std::string sectionNames_[3] = {"AppHead", "TransData", "userData"};
    int sectionCount_ = 0;
    std::string url_;
    std::string requestText_;
    // The reply without its quotes, made when first read: most replies are
    // judged by their code alone and never read this way.
    mutable std::string keptReply_;
    mutable bool keptMade_ = true;
    // The reply is read in place; the tree is made only for ParsedReply, or at once
    // for a text that is not JSON (whatever the tree reader made of it is read then).
    std::string rawReply_;
    JsonReply view_;
    bool viewRead_ = false;
    mutable std::mutex treeLock_;
    mutable bool treeMade_ = true;
    mutable Json::Value reply_;
    std::vector<RequestField> fields_;
    std::vector<RequestField> secondaryFields_;
    std::vector<RequestItem> items_;
    std::vector<std::pair<std::string, std::string>> topLevel_;
    std::string note_;
    bool replied_ = false;  // the last exchange got a reply
    std::recursive_mutex lock_;
    int holds_ = 0;  // how often this object's owner thread took lock_ and has not released it
    std::thread::id holder_;
};
