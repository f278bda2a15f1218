#pragma once

#include <string>

#include <json/value.h>

// The cash page's rules: the received-amount filter, the change and the
// payment report 1004.

struct ReceivedFilter {
    enum class Action {
        Clear,     // empty text: the change label is emptied
        Rewrite,   // the edit gets `text` (a removed second point, leading "00", a bad character)
        TooLarge,  // above 500000: the box, then the last valid text goes back
        Change,    // valid: `change` is shown and the text kept as the last valid one
    } action;
    std::string text;    // Rewrite: the new edit text
    std::string change;  // Change: "%.2lf"
};
ReceivedFilter FilterReceived(const std::string& text, double amountDue);

// The change shown for a received value (a difference within 0.001 of 0 is 0).
std::string ChangeText(double received, double amountDue);

enum class SettleCheck { Ok, EmptyReceived, NothingDue, NotEnough };
SettleCheck CheckSettle(const std::string& receivedText, double amountDue);

struct CashReport {
    std::string merchNo, orderNo, userName;
    double amountDue = 0;
};
// The 1004 message without its head (the caller adds AppHead).
Json::Value BuildCashReport(const CashReport& r);
