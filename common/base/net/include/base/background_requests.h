#pragma once

#include <string>
#include <vector>

// Front-end exchanges that build their own messages: the address report 7018 and the
// user-action report 1009 (fire and forget, on background workers), and the queries
// 1010, 1013, 7025 and 7026, whose results land in the host record or in the
// process-wide values below. All post to m_strUrl of the host record.

// Queues the 7018 report of an order number. With holdModule set, the module that
// holds this code stays loaded until the process ends, so that a plug-in unloaded
// meanwhile cannot pull the code from under the report. False when nothing was queued.
bool StartDllWorker(const std::string& orderNo, bool holdModule);
// The report itself (run by the worker): logs its start and end, posts 7018; 0.
int AddressReportThread(const std::string& orderNo);

// Queues a 1009 report of the user's action (a menu path, a page name, "绑定", "登陆").
// Reports go out one at a time, in the order they were started.
bool StartWorkerThread(const std::string& actionName);
// One 1009 report, under the report lock; 0.
int SendActionReport(const std::string& actionName);

// 1010: the merchant number of a user into m_strMerchNo. 0 found, 1 not JSON or
// refused (a warning box says why), 2 no answer (try the next address).
int QueryMerchantNo1010(const std::string& userName);
// 1013: the large-amount limit into m_dLargeAmountLimit. 0 done, 1 no answer,
// 2 not JSON, 3 refused.
int QueryLargeAmountLimit1013();
// 7025: the merchant's pay channels. 0 done, 1 no answer, 2 not JSON, 3 refused.
int QueryPayChannels7025();
// 7026: 1 when the function may be used (cached per function id), else 0.
int CheckFunctionRight7026(int functionId);

// Run the two queries on a background worker; false when nothing was queued.
bool StartLargeAmountLimitQuery();
bool StartPayChannelsQuery();

// The pay channels of the last 7025 query and whether its list arrived.
std::vector<std::string> GetPayChannels();
bool PayChannelsReceived();
// Empties the rights cache (a new bind).
void ClearFunctionRights();
// The 1010 serial counter: starts at 1, from 999999 back to 0.
int Next1010SerialNo();

// Waits until the background workers have nothing left to do (tests, orderly exit).
void WaitForBackgroundRequests();
