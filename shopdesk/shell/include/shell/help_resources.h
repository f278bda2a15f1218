#pragma once

#include <optional>
#include <string_view>

// The program's own documents that its windows write out when missing: the
// help page (type "HELP", id 138, GB2312) and its style sheet (id 137).
std::optional<std::string_view> FindProgramResource(int id, std::string_view type);
