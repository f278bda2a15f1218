#pragma once

#include <string>

#include "widgets/date_controls.h"

// The rules of the report download dialogs, without windows: the date range a
// report may cover and the addresses of the report pages.

enum class ReportDateCheck { Ok, Missing, StartAfterToday, StartAfterEnd, TooLong };

// Both dates chosen, the start not after today nor after the end, and at most
// 30 whole days between them.
ReportDateCheck CheckReportDates(const CalendarDate& start, const CalendarDate& end, const CalendarDate& today);
// The warning shown for a refusal; empty for Ok.
const char* ReportDateCheckText(ReportDateCheck check);

// "<portal>mobile/payment.do?method=pcLogin&username=<user>&address=<report site>",
// from the host record's portal address, user name and report site; the user
// name is percent-encoded.
std::string ReportSignOnPrefix();

// The transaction-type codes of the clearing and 邻里坊 reports, by combo index.
const char* ClearTransTypeCode(int index);
const char* NbhTransTypeCode(int index);

// Report paths; s and e are the date texts, c a transaction-type code, t the
// terminal number as typed (percent-encoded here), m the merchant number.
std::string ClearReportPath(int kind, const std::string& s, const std::string& e, const std::string& c,
                            const std::string& t, const std::string& m);
std::string NbhReportPath(const std::string& s, const std::string& e, const std::string& c, const std::string& m);
// which: 0 bank-card, 1 cash.
std::string CashierReportPath(int which, const std::string& s, const std::string& e, const std::string& m);
std::string PayReportPath(int kind, const std::string& s, const std::string& e, const std::string& m);
