#pragma once

#include <cstddef>

namespace xml {

struct CharsetRow {
    const char* name;  // lower case
    int codePage;
};

extern const CharsetRow kCharsets[];
extern const std::size_t kCharsetCount;

// The iconv name of a Windows code page; null when there is none here.
const char* IconvName(int codePage);

}  // namespace xml
