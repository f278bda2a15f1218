#pragma once

// User texts of the bank's response codes and of the host answer codes of the
// ISO 8583 sign-ins.

#include <string>

namespace txncore::sale {

inline constexpr int kSignInAgain = -97;

// The code's `length` characters read as hexadecimal (blanks skipped); the text
// goes to `out` (512 bytes). 0, -97 when the keys are to be dropped, -1 for
// missing arguments (output untouched).
int BankRespText(const char* code, int length, char* out);

// The text of a host answer code (field 39). kind 10 gives the points wording
// of "51". Unknown codes leave `out` unchanged; returns whether it was written.
// `servicePhone` is the customer-service number of the settings.
bool SignInAnswerText(int kind, const char* code, std::string& out, const std::string& servicePhone);

}  // namespace txncore::sale
