#pragma once

#include <json/value.h>

#include <string>

// Password protection and the reminder, without windows: the two phone requests,
// what 7028 answers mean, the countdown's caption and the reminder's settings.
namespace bind {

// 11 characters once trimmed.
bool IsPhoneNumber(const std::string& text);

// 7027 (UserName, CYMerchNo, Telephone) and 7028 (Telephone, UserName, CYMerchNo,
// Random) for the user and merchant of the host record.
Json::Value Build7027(const std::string& phone);
Json::Value Build7028(const std::string& phone, const std::string& code);

// Sends 7027 for a phone number taken before the worker started; the reply is
// not read. Logs the request. Returns 1, as the thread did.
int SendCode7027(const std::string& phone);

enum class PhoneBindResult { NoReply, NotJson, Bound, WrongCode, Refused };
struct PhoneBindOutcome {
    PhoneBindResult result = PhoneBindResult::NoReply;
    std::string message;  // RetMessage of another code (empty when absent)
};
// 7028 with the trimmed phone and code; "7028_00" bound, "7028_02" a wrong code.
PhoneBindOutcome SendBindPhone7028(const std::string& phone, const std::string& code);

// One tick of the countdown caption "<n>秒": n - 1 while n is above 0; at 0 the
// caption goes back to "60秒" and `ended` is set.
std::string CountdownStep(const std::string& caption, bool& ended);

// Whether the main window shows the password-change reminder: the default-password
// flag "1" and Info/MODIFYPWD reading 1 (a missing config.xml counts as 1, a
// missing key as 0).
bool ShouldRemindPasswordChange(const std::string& programDir, const std::string& defaultPwdFlag);
// "不再提示": Info/MODIFYPWD "0" in config.xml of the program directory.
void StopPasswordReminder(const std::string& programDir);
// The sign-on address of the password-change page: the portal sign-on prefix
// with user name and base, followed by the page text with every "&" as "~".
std::string ModifyPasswordAddress(const std::string& portalBase, const std::string& userName,
                                  const std::string& pageText);

}  // namespace bind
