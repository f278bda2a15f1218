#pragma once

#include <json/value.h>

#include <string>

struct HostContext;

// The lock screen's unlock, without windows: the password field of 8011 made
// from config/config.ini's key line, the request, and what the reply means.
namespace bind {

// The key text of the fourth line of config/config.ini: what follows its first
// ':' or full-width "：", at most 32 characters; empty without the file or line.
std::string ReadLockKeyText(const std::string& iniPath);

// Password of the unlock: the working key is the key text deciphered half by half
// under the master key; the MD5 digest of the typed bytes is enciphered half by
// half under the working key.
std::string MakeLockPassword(const std::string& typed, const std::string& keyText,
                             const std::string& masterKey);

// Request 8011 of the login and the unlock: the head, then the host record's
// institution, merchant, terminal and client, the user name and Password field,
// Type "C" and the three client descriptions.
Json::Value Build8011(const HostContext& h, Json::Value head, const std::string& userName,
                      const std::string& passwordField);

enum class UnlockResult { EmptyPassword, NoReply, NotJson, Refused, Unlocked };
struct UnlockOutcome {
    UnlockResult result = UnlockResult::NoReply;
    std::string message;  // RetMessage of a refusal
};
// The message box of a failed unlock: text and kind (0 information, 1 warning, 2 error).
const char* UnlockFailureText(UnlockResult r);
int UnlockFailureKind(UnlockResult r);

// Sends the unlock for the typed password to the host record's front-end address,
// logging the request with its Password masked. Only RetCode "00" unlocks.
UnlockOutcome SendUnlock(const std::string& typed);

// Left edge of "用户:" and the name: 345 for a name narrower than half the client
// width, 320 for one narrower than the width, else 300.
int LockUserNameX(int nameWidth, int clientWidth);

}  // namespace bind
