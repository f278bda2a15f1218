#pragma once

#include <string>

// Keys and texts that the program shares with its server, kept as settings of
// config.xml (section Info) under the program directory of the host record, each
// with the value the server expects by default. Never log what these return.

// The two-key triple-DES master key of binding, login and the lock screen
// (32 hexadecimal digits): "LoginMasterKey".
std::string LoginMasterKey();
inline constexpr const char* kDefaultLoginMasterKey = "5B8E1D3F70A2C69E48F1B0D7265C3A9E";

// The client authorization code stored with a binding (16 characters): "ClientAuthCode".
std::string ClientAuthCode();
inline constexpr const char* kDefaultClientAuthCode = "LFT0000000000001";

// The customer-service telephone of the login-area question: "ServicePhone".
std::string ServicePhone();
inline constexpr const char* kDefaultServicePhone = "400-000-0000";
