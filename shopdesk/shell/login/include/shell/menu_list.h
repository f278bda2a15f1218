#pragma once

#include <json/value.h>

#include <string>

#include "base/function_lists.h"

// Fills both lists (g_vecTopMenu, g_vecSubMenu) from a successful answer's "position" array, emptying them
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
