#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

// One function entry of the 7026 answer.
struct MenuEntry {
    std::string id;           // trimmed; "0" for the home page
    std::string menu;         // trimmed
    std::string number;       // trimmed
    std::string value;        // the name shown, as sent
    std::string father;       // trimmed; "0" marks a top-level entry
    std::string fatherValue;  // as sent
    std::uint8_t permitted = 1;
};

// The operator's functions: the home-page entry and the top-level entries, and
// the entries below them. Written by the sign-in before the start window
// closes; read on the main thread afterwards.
extern std::vector<MenuEntry> g_vecTopMenu;
extern std::vector<MenuEntry> g_vecSubMenu;

// Fills both lists from a successful answer's "position" array, emptying them
// first so that a repeated sign-in does not stack a second tree (and home-page
// entry) behind the first.
void FillFunctionLists(const Json::Value& answer);

enum class PermissionEnd { Ok, NoAnswer, NotJson, Refused };
struct PermissionResult {
    PermissionEnd end = PermissionEnd::NoAnswer;
    std::string auth;     // the Auth text of a successful answer
    std::string message;  // what the operator is shown on a failure
};

// Request 7026 for the signed-in operator of the host record; fills the lists
// on success. Shows nothing: the caller shows `message`.
PermissionResult QueryPermissions7026(int timeoutSeconds = 30);
