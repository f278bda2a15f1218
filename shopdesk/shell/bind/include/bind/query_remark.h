#pragma once

namespace bind {

// The diagnostic row's remark for a background query's result 0 to 3 ("suc",
// "tout", "json", "fail"); null for other results, which log no row.
const char* QueryRemark(int result);

}  // namespace bind
