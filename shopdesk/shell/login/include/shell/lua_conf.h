#pragma once

#include <optional>
#include <string>

struct lua_State;

// The validation-code scripts: one Lua 5.1 state running Lua/validation.lua,
// whose global table `Verify` makes, stores, counts and judges the codes.
// A script error (a file that will not load or run, `Verify` not a table, a
// function that raises an error or answers the wrong type) is logged, closes
// the state and leaves the object failed: every later call fails too, until
// Init starts a new state. Nothing ends the process.
class CMyLuaConf {
public:
    CMyLuaConf() = default;
    virtual ~CMyLuaConf();
    CMyLuaConf(const CMyLuaConf&) = delete;
    CMyLuaConf& operator=(const CMyLuaConf&) = delete;

    // A new state in place of the earlier one: the base, io, string, math and
    // table libraries, the table `Validation` (GetNumber, and Dir: the program
    // directory the scripts write under), then <programDir>Lua/validation.lua.
    bool Init(const std::string& programDir);
    // Verify:CreateCode(a, b, c): the code text (a string, or a number in its
    // text form). A text holding a quote, a backslash or a line break, or over
    // 35 bytes, would break the code list it goes into: a failure.
    std::optional<std::string> CreateCode(int a, int b, int c);
    // Verify:WriteCode(text) > 0 (integer part).
    bool WriteCode(const std::string& text);
    // Runs the code list file (the page passes <programDir>lua/code.lua).
    bool LoadCodeFile(const std::string& path);
    // Verify:TotalCode(): its integer part when 1 or more, else -1.
    int TotalCode();
    // Verify:VerifyVode(index, text) > 0 (integer part).
    bool VerifyCode(int index, const std::string& text);

    bool Failed() const { return failed_; }
    const std::string& LastError() const { return error_; }

private:
    bool Fail(const std::string& what);
    // Pushes Verify's function `name` and Verify itself; false (failed) otherwise.
    bool Prepare(const char* name);
    std::optional<double> NumberResult(const char* name);

    lua_State* state_ = nullptr;
    bool failed_ = true;  // no state yet
    std::string error_ = "脚本未初始化";
};

// The process's one script runner, made on first use.
CMyLuaConf& GetLuaConf();

inline constexpr std::size_t kCodeTextMax = 35;
