#pragma once

#include <optional>
#include <string>

namespace xml {

// The server addr.xml names after a failed exchange.
struct ServerAddresses {
    int type = 1;                        // the new Info/type, 1 to 3
    std::optional<std::string> url;      // ip<type>; none when the key is missing
    std::optional<std::string> downUrl;  // ipdown<type>
};

// Moves addr.xml (at addrPath) on to its next address pair: Info/type + 1 below
// 3, else 1, written back; gives that pair.
ServerAddresses RotateServer(const std::string& addrPath);

}  // namespace xml
