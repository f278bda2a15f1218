#include "reports/report_forms.h"

#include "base/host_context.h"
#include "base/url_opener.h"

ReportDateCheck CheckReportDates(const CalendarDate& start, const CalendarDate& end, const CalendarDate& today) {
    if (start.IsNull() || end.IsNull()) return ReportDateCheck::Missing;
    if (start.DayNumber() > today.DayNumber()) return ReportDateCheck::StartAfterToday;
    if (start.DayNumber() > end.DayNumber()) return ReportDateCheck::StartAfterEnd;
    if (end.DayNumber() - start.DayNumber() > 30) return ReportDateCheck::TooLong;
    return ReportDateCheck::Ok;
}

const char* ReportDateCheckText(ReportDateCheck check) {
    switch (check) {
        case ReportDateCheck::Ok: return "";
        case ReportDateCheck::Missing: return "请选择需要生成报表的时间段";
        case ReportDateCheck::StartAfterToday: return "开始时间不能超过当天时间";
        case ReportDateCheck::StartAfterEnd: return "开始时间不能超过结束时间";
        case ReportDateCheck::TooLong: return "最多只能下载一个月的数据";
    }
    return "";
}

std::string ReportSignOnPrefix() {
    const HostContext empty;
    const HostContext& host = g_pubdata ? *g_pubdata : empty;
    return host.m_strGuideUrl + "mobile/payment.do?method=pcLogin&username=" + PercentEncode(host.m_strUserId) +
           "&address=" + host.m_strFormsLogin;
}

const char* ClearTransTypeCode(int index) {
    static const char* const codes[] = {"", "N", "K", "F", "E", "M", "J", "S", "D"};
    return index >= 0 && index < 9 ? codes[index] : "";
}

const char* NbhTransTypeCode(int index) {
    static const char* const codes[] = {"", "J", "T", "Z", "E"};
    return index >= 0 && index < 5 ? codes[index] : "";
}

std::string ClearReportPath(int kind, const std::string& s, const std::string& e, const std::string& c,
                            const std::string& t, const std::string& m) {
    const std::string term = PercentEncode(t);
    switch (kind) {
        case 0:
            return "setdayReport.do?operate=getSetday&time1=" + s + "&time2=" + e +
                   "&card_mer=null&type=1&trans_type=" + c + "&termNo=" + term +
                   "&account_type=G&name=网络收银机银行卡交易明细报表";
        case 1:
            return "transdateReport.do?operate=getTransdate&time1=" + s + "&time2=" + e +
                   "&card_mer=null&type=1&trans_type=" + c + "&termNo=" + term + "&account_type=C&name=现金收银报表";
        case 2: return "merch/report.do?operate=getCutpaymentDetailReport&startDay=" + s + "&endDay=" + e;
        case 3: return "bhxReport.do?operate=getBhxReportForR&merch=" + m + "&begin=" + s + "&end=" + e;
        default: return {};
    }
}

std::string NbhReportPath(const std::string& s, const std::string& e, const std::string& c, const std::string& m) {
    return "merch/report.do?operate=getNBHReport&merch_no=" + m + "&begin=" + s + "&end=" + e + "&trans_type=" + c;
}

std::string CashierReportPath(int which, const std::string& s, const std::string& e, const std::string& m) {
    if (which == 0)
        return "bankCardSummary.do?operate=getBankCardReport&merch_no=" + m + "&begin=" + s + "&end=" + e +
               "&card_mer=null&type=1&trans_type=&termNo=&account_type=G&name=网络收银机银行卡交易明细报表";
    if (which == 1)
        return "cashTrans.do?operate=getCashTransReport&merch_no=" + m + "&begin=" + s + "&end=" + e +
               "&card_mer=null&type=1&trans_type=N&account_type=C&name=现金收银报表";
    return {};
}

std::string PayReportPath(int kind, const std::string& s, const std::string& e, const std::string& m) {
    switch (kind) {
        case 0: return "paymentDetailActionReport.do?operate=getPaymentDetailReport&startDay=" + s + "&endDay=" + e;
        case 1: return "merch/report.do?operate=getSQZDetailReport&startDay=" + s + "&endDay=" + e;
        case 2:
            return "fundsCollectionReport.do?operate=getPFundsCollectionReport&type=2&time1=" + s + "&time2=" + e +
                   "&name=刷卡资金归集&account_type=G&trans_type=N";
        case 3: return "bhxReport.do?operate=getBhxReportForP&merch=" + m + "&begin=" + s + "&end=" + e;
        default: return {};
    }
}
