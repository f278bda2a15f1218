#pragma once

// The relay's use of the client's parameter store brisko.sqlite: rows of
// Ter_information and the log table tmslog. The store sits in the working
// folder the client starts the relay in.

#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;

namespace txncore {
class CLocalParamDb;
}

namespace termfleet {

inline constexpr const char* kStoreFile = "brisko.sqlite";

class TmsStore {
public:
    // `dir` empty: the working folder.
    explicit TmsStore(std::filesystem::path dir = {});
    ~TmsStore();
    TmsStore(const TmsStore&) = delete;
    TmsStore& operator=(const TmsStore&) = delete;

    int OpenStore();  // 0, -2
    void CloseStore();
    // 0, -1 select failed, -2 update failed, -3 insert failed.
    int WriteTmsParam(const char* name, const char* value);
    // 0, -1 select failed, -2 no such row, -3 longer than `maximum`.
    int ReadTmsParam(const char* name, std::string& out, int maximum);
    int AddTmsLog(const char* information, const char* event);  // 0, -3

    // Each opens the store, does its work and closes it again.
    // 0, or -2 when the row was missing (it is created empty).
    int LoadTmsParam(std::string& out, const char* name, int maximum);
    void SaveLastActiviteCom(const std::string& text);
    // The text (GBK) as a tmslog row with the event "显示".
    void LogShownText(const std::string& text);
    // The text (GBK) as a tmslog row with the given event (GBK).
    void LogText(const std::string& text, const std::string& event);

    std::filesystem::path path() const { return dir_ / kStoreFile; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<txncore::CLocalParamDb> params_;
    sqlite3* log_ = nullptr;
};

// GBK to UTF-8.
std::string ToUtf8Text(const std::string& ansi);
// GBK to wide text, at most 255 characters (a pair of surrogates is never split).
std::u16string ToWideText(const std::string& ansi);

}  // namespace termfleet
