#include "shell/code_session.h"

#include <cstdio>

#include "shell/lua_conf.h"
#include "shell/validate_code.h"

std::string CodeSession::CodeListText(const std::string& code) {
    char total[32];
    std::snprintf(total, sizeof total, "m_total = %d,\n", 1);
    return std::string(" CodeList = \n { \n") + total + "[0] = \"" + code + "\",\n" + "}";
}

bool CodeSession::MakeNew(const std::string& programDir) {
    SeedCodeRandom();
    const int a = CodeRand() % 1000;
    const int b = CodeRand() % 1000;
    const int c = CodeRand() % 1000;
    const auto code = lua_.CreateCode(a, b, c);
    if (!code) {
        ready_ = false;
        return false;
    }
    code_ = *code;
    (void)maker_.CreatePicture(programDir + "image/0.bmp", code_);
    ready_ = lua_.WriteCode(CodeListText(code_)) && lua_.LoadCodeFile(programDir + "lua/code.lua");
    return ready_;
}

CodeSession::Pick CodeSession::ChoosePicture(const std::string& programDir, std::string& path) {
    if (!ready_) return Pick::NotReady;
    SeedCodeRandom();
    const int n = lua_.TotalCode();
    if (n == -1) return Pick::NoPictures;
    int index = 0;
    if (n >= 2) {
        do index = CodeRand() % n;
        while (index == shown_);
    }
    shown_ = index;
    path = programDir + "image/" + std::to_string(index) + ".bmp";
    return Pick::Ok;
}

bool CodeSession::Check(const std::string& typed) {
    return ready_ && lua_.VerifyCode(shown_, typed);
}

std::string CodeSession::Error() const {
    return lua_.Failed() ? lua_.LastError() : std::string();
}
