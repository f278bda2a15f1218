#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The window-free rules of terminal binding: the field checks, the machine texts,
// the protected password, the 8000 message and its answer, and config/config.ini.
// Texts are GBK.
namespace bind {

// The checks of the binding form, in the order they are made.
enum class FieldCheck { Ok, Agreement, WebIdLength, PasswordEmpty, TermNoLength };
struct BindFields {
    std::string userName, password, webId, termNo;
    bool agreement = false;
};
FieldCheck CheckBindFields(const BindFields& f);
// The message of a failed check and its hint kind (0 information, 1 warning).
const char* FieldCheckText(FieldCheck c);
int FieldCheckKind(FieldCheck c);

// The two texts made from the volume serial of the program's disk: "%u" and "%X"
// followed by 24 '0'.
struct MachineTexts {
    std::string decimal;
    std::string hex;
};
MachineTexts MachineTextsFromSerial(std::uint32_t serial);
// The serial of the volume that holds `programDir`; 0 when it has none.
std::uint32_t ProgramVolumeSerial(const std::string& programDir);
// The register number: the decimal text cut or filled with '0' to 8 characters.
std::string MakeTerminalNo(const std::string& decimal);
// The client id of the request: the first 24 characters of the hexadecimal text.
std::string MakeClientId(const std::string& hex);

// Password of 8000: the MD5 digest of the typed bytes, each half of 16 digits
// deciphered with two-key triple-DES under the master key (32 hexadecimal digits).
std::string ProtectBindPassword(const std::string& password, const std::string& masterKey);

// What 8000 carries besides the head.
struct BindRequest {
    std::string serialNo, dataTime, hardVer, softVer;
    std::string webId, termNo, clientId, userName, protectedPassword;
    std::string appOs, appName, appOsInfo;
};
Json::Value Build8000(const BindRequest& r);

// A JSON text with the values of the named top-level members replaced by
// asterisks; a text that is not JSON is replaced whole (it may hold anything).
std::string MaskForLog(const std::string& text, const std::vector<std::string>& members);

// RetCode of 8000: success when its first two characters are "00".
bool IsBindSuccess(const std::string& retCode);

// The fields of a successful 8000 answer, cut to their widths.
struct BindAnswer {
    std::string retCode;                   // first two characters
    std::string retMessage;                // 1024 bytes
    std::string clientId;                  // 32
    std::string tmk;                       // 32
    std::string tmkCheck;                  // 16
    std::string merchName;                 // 1024
    std::string role;                      // 1024
    std::optional<std::string> telephone;  // trimmed
    std::optional<std::string> sendFlag;
    bool hasTongZiJie = false;
    std::string facility, isView, dayPercent;
    std::optional<std::string> merIsMerchFee;  // as sent
};
enum class AnswerKind { NotJson, Refused, BadField, Ok };
struct ParsedAnswer {
    AnswerKind kind = AnswerKind::NotJson;
    BindAnswer answer;  // RetCode and RetMessage also for a refusal
};
// A member that is present but not a text (or TongZiJie not an object) is BadField:
// the binding then stops before it has written anything.
ParsedAnswer ParseBindAnswer(const std::string& text);

// The merchant-pays-fee flag: trimmed; "1" when missing or "null".
std::string MerchFeeFlag(const std::optional<std::string>& sent);

// The six lines of config/config.ini, CR LF after the first five.
std::string ConfigIniText(const std::string& webId, const std::string& termNo, const BindAnswer& a);
// Writes (overwrites) the file, readable and writable by its owner only; false on failure.
bool WriteOwnerOnlyFile(const std::string& path, const std::string& text);
// <program directory>config/config.ini.
std::string ConfigIniPath(const std::string& programDir);

// Cuts a GBK text to at most `bytes` bytes without splitting a character.
std::string CutGbk(const std::string& text, std::size_t bytes);

}  // namespace bind
