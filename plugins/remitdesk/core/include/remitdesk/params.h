#pragma once

#include <cstddef>
#include <string>

// The plug-in's parameter list is the foundations' named-value table of this
// module: the host's pairs, the settings readers' pairs and "READY" live in one
// ordered list, names compared exactly. Texts are GBK.
namespace remit {

void SetParam(const std::string& name, const std::string& value);
// The value, or empty when the name is missing.
std::string ParamText(const std::string& name);
bool HasParam(const std::string& name);
// The value read as a decimal number (a missing or non-numeric value is 0).
int ParamNumber(const std::string& name);

// Copies the value with its zero into `out` (capacity bytes, cut on a
// character boundary); 1 when the name exists, else 0 and `out` untouched.
int CopyParam(const std::string& name, char* out, std::size_t capacity);

}  // namespace remit
