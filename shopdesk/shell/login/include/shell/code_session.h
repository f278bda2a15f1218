#pragma once

#include <string>

class CMyLuaConf;
class CCreateValidateCode;

// The login page's validation code: made by the scripts, drawn by the picture
// maker, checked by the scripts. No window: the page shows what this answers.
class CodeSession {
public:
    CodeSession(CMyLuaConf& lua, CCreateValidateCode& maker) : lua_(lua), maker_(maker) {}

    // The code list text handed to the script for lua/code.lua.
    static std::string CodeListText(const std::string& code);

    // A new code: CreateCode, the picture image/0.bmp, WriteCode, then the
    // code file is run. False (not ready) when a script step failed; the
    // reason is in Error().
    bool MakeNew(const std::string& programDir);

    enum class Pick { Ok, NotReady, NoPictures };
    // The picture to show (another than last time when there are several);
    // its file in `path`.
    Pick ChoosePicture(const std::string& programDir, std::string& path);

    // The typed text against the code shown last; false when not ready.
    bool Check(const std::string& typed);

    bool Ready() const { return ready_; }
    int ShownIndex() const { return shown_; }
    const std::string& Code() const { return code_; }
    std::string Error() const;

private:
    CMyLuaConf& lua_;
    CCreateValidateCode& maker_;
    bool ready_ = false;
    int shown_ = 0;
    std::string code_;
};
