#pragma once

#include <string>

// The fee query (3005): the amount including the fee for an amount text
// ("%.2lf" yuan). 0 with `amountWithFee` set; -1 no reply, -3 a reply that is
// not JSON or carries no numeric amount, -4 the front end refused (its
// RetMessage). `error` gets the text the caller shows after "获取手续费失败：".
int QueryFeeInfo(const std::string& isT0, std::string& amountWithFee, const std::string& url,
                 const std::string& merchantNo, const std::string& amount, std::string& error);
