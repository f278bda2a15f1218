#pragma once

#include <string>

#include "base/t0_answer.h"

struct HostContext;

// The T+0 information into the host record: CYTerminal of brisko.sqlite, then
// do_T0Query of the payment core. Failures are log lines; fields keep their values.
// True when an answer was parsed into the record.
bool LoadT0Info(HostContext& host, const std::string& programDir);

// The card phone of the operator from the prepaid-card service
// (ipstoredvalue + "memberInterface/getPhone"); failures are log lines.
void LoadCardPhone(HostContext& host, int timeoutSeconds = 30);
