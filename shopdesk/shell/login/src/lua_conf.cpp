#include "shell/lua_conf.h"

#include <lua.hpp>

#include <cmath>
#include <limits>

#include "base/daily_log.h"

namespace {

int getNumber(lua_State* L) {
    lua_pushnumber(L, 120);
    return 1;
}

bool openLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    return lua_pcall(L, 1, 0, 0) == 0;
}

}  // namespace

CMyLuaConf::~CMyLuaConf() {
    if (state_) lua_close(state_);
}

bool CMyLuaConf::Fail(const std::string& what) {
    std::string text = what;
    if (state_ && lua_gettop(state_) > 0 && lua_isstring(state_, -1))
        text += std::string(": ") + lua_tostring(state_, -1);
    if (state_) lua_close(state_);
    state_ = nullptr;
    failed_ = true;
    error_ = text;
    WriteLog("验证码脚本出错", text.c_str());
    return false;
}

bool CMyLuaConf::Init(const std::string& programDir) {
    if (state_) lua_close(state_);
    state_ = luaL_newstate();
    failed_ = false;
    error_.clear();
    if (!state_) return Fail("无法创建脚本环境");
    const struct {
        lua_CFunction open;
        const char* name;
    } libs[] = {{luaopen_base, ""},
                {luaopen_io, LUA_IOLIBNAME},
                {luaopen_string, LUA_STRLIBNAME},
                {luaopen_math, LUA_MATHLIBNAME},
                {luaopen_table, LUA_TABLIBNAME}};
    for (const auto& lib : libs)
        if (!openLibrary(state_, lib.open, lib.name)) return Fail("脚本库加载失败");
    static const luaL_Reg kValidation[] = {{"GetNumber", getNumber}, {nullptr, nullptr}};
    luaL_register(state_, "Validation", kValidation);
    lua_pushstring(state_, programDir.c_str());
    lua_setfield(state_, -2, "Dir");
    lua_settop(state_, 0);
    const std::string script = programDir + "Lua/validation.lua";
    if (luaL_loadfile(state_, script.c_str()) != 0 || lua_pcall(state_, 0, 0, 0) != 0)
        return Fail("加载脚本失败 " + script);
    return true;
}

bool CMyLuaConf::Prepare(const char* name) {
    if (failed_ || !state_) return false;
    lua_settop(state_, 0);
    lua_getglobal(state_, "Verify");
    if (!lua_istable(state_, -1)) return Fail("Verify不是表");
    lua_getfield(state_, -1, name);
    lua_pushvalue(state_, -2);  // Verify as the first argument
    lua_remove(state_, 1);
    return true;
}

std::optional<double> CMyLuaConf::NumberResult(const char* name) {
    if (lua_pcall(state_, lua_gettop(state_) - 1, 1, 0) != 0) {
        Fail(std::string("脚本函数出错 ") + name);
        return std::nullopt;
    }
    if (lua_type(state_, -1) != LUA_TNUMBER) {
        Fail(std::string("脚本函数返回的不是数字 ") + name);
        return std::nullopt;
    }
    const double v = lua_tonumber(state_, -1);
    lua_settop(state_, 0);
    return v;
}

std::optional<std::string> CMyLuaConf::CreateCode(int a, int b, int c) {
    if (!Prepare("CreateCode")) return std::nullopt;
    lua_pushnumber(state_, a);
    lua_pushnumber(state_, b);
    lua_pushnumber(state_, c);
    if (lua_pcall(state_, 4, 1, 0) != 0) {
        Fail("脚本函数出错 CreateCode");
        return std::nullopt;
    }
    const int type = lua_type(state_, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        Fail("脚本函数返回的不是文本 CreateCode");
        return std::nullopt;
    }
    std::size_t n = 0;
    const char* s = lua_tolstring(state_, -1, &n);
    std::string code(s, n);
    lua_settop(state_, 0);
    if (code.empty() || code.size() > kCodeTextMax || code.find_first_of("\"\\\r\n") != std::string::npos) {
        Fail("验证码文本不可用");
        return std::nullopt;
    }
    return code;
}

bool CMyLuaConf::WriteCode(const std::string& text) {
    if (!Prepare("WriteCode")) return false;
    lua_pushlstring(state_, text.data(), text.size());
    const auto v = NumberResult("WriteCode");
    return v && std::trunc(*v) > 0;
}

bool CMyLuaConf::LoadCodeFile(const std::string& path) {
    if (failed_ || !state_) return false;
    lua_settop(state_, 0);
    if (luaL_loadfile(state_, path.c_str()) != 0 || lua_pcall(state_, 0, 0, 0) != 0)
        return Fail("加载验证码文件失败 " + path);
    return true;
}

int CMyLuaConf::TotalCode() {
    if (!Prepare("TotalCode")) return -1;
    const auto v = NumberResult("TotalCode");
    // Out of an int's range (or infinite, or NaN) is no count.
    if (!v || !(std::trunc(*v) >= 1 && std::trunc(*v) <= double(std::numeric_limits<int>::max()))) return -1;
    return int(std::trunc(*v));
}

bool CMyLuaConf::VerifyCode(int index, const std::string& text) {
    if (!Prepare("VerifyVode")) return false;
    lua_pushnumber(state_, index);
    lua_pushlstring(state_, text.data(), text.size());
    const auto v = NumberResult("VerifyVode");
    return v && std::trunc(*v) > 0;
}

CMyLuaConf& GetLuaConf() {
    static CMyLuaConf& conf = *new CMyLuaConf;
    return conf;
}
