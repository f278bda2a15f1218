#pragma once
// A page's message to the bridge, read and checked before any of it reaches
// the control: every member has its type and range, and no text can make the
// reader throw or recurse without bound.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace briskohost {

// Most nested arrays and objects a message may hold, and most arguments of a call.
inline constexpr int kMessageDepthMax = 16;
inline constexpr std::size_t kCallArgsMax = 64;

enum class CallKind { Method, Get, Put };

struct CreateRequest {
    std::string clsid;
    std::optional<std::string> caption, webctl;
};

struct CallRequest {
    std::int64_t seq = 0;
    CallKind kind = CallKind::Method;
    std::optional<int> dispid;  // else by name
    std::string name;
    std::vector<std::string> args;
};

struct CloseRequest {};

// A message refused: `op` is the answer's op ("error", "created" or "result"),
// `why` its error text; a call's seq is kept when it could be read.
struct BadRequest {
    std::string op;
    std::string why;
    std::int64_t seq = 0;
};

using Request = std::variant<CreateRequest, CallRequest, CloseRequest, BadRequest>;

Request ParseRequest(const std::string& text);

}  // namespace briskohost
