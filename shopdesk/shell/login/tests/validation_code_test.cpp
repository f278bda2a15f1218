#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "login_fixture.h"
#include "platform/ui/dib.h"
#include "platform/ui/image.h"
#include "shell/code_session.h"
#include "shell/lua_conf.h"
#include "shell/validate_code.h"

using namespace login_test;

namespace {

// A program directory whose Lua/validation.lua is one of the test scripts.
struct ScriptDir : ProgramDir {
    explicit ScriptDir(const std::string& script = "") {
        if (!script.empty())
            fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "shopdesk/shell/login/tests/data/lua" / script,
                          dir.path() / "Lua/validation.lua", fs::copy_options::overwrite_existing);
    }
};

std::string FileBytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(ValidationScript, OurScriptMakesWritesCountsAndJudgesACode) {
    ScriptDir d;
    CMyLuaConf lua;
    ASSERT_TRUE(lua.Init(d.appDir)) << lua.LastError();
    CCreateValidateCode maker;
    ValidateCodeStyle = kStyleNoise;
    CodeSession code(lua, maker);
    ASSERT_TRUE(code.MakeNew(d.appDir)) << code.Error();
    EXPECT_EQ(code.Code().size(), 4u);
    EXPECT_EQ(d.dir.read("lua/code.lua"), CodeSession::CodeListText(code.Code()));
    EXPECT_EQ(CodeSession::CodeListText("AB12"), " CodeList = \n { \nm_total = 1,\n[0] = \"AB12\",\n}");
    std::string path;
    ASSERT_EQ(code.ChoosePicture(d.appDir, path), CodeSession::Pick::Ok);
    EXPECT_EQ(path, d.appDir + "image/0.bmp");
    EXPECT_EQ(FileBytes(path).size(), 3094u);
    std::string lower = code.Code();
    for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(code.Check(lower));
    EXPECT_FALSE(code.Check("????"));
    EXPECT_FALSE(lua.Failed());
}

TEST(ValidationScript, ScriptFaultsLeaveTheCodeNotReadyWithoutEndingTheProcess) {
    const struct {
        const char* script;
        bool initOk;
    } cases[] = {{"raises.lua", true}, {"notable.lua", true}, {"broken.lua", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptDir d(c.script);
        CMyLuaConf lua;
        EXPECT_EQ(lua.Init(d.appDir), c.initOk);
        CCreateValidateCode maker;
        CodeSession code(lua, maker);
        EXPECT_FALSE(code.MakeNew(d.appDir));
        EXPECT_FALSE(code.Ready());
        EXPECT_TRUE(lua.Failed());
        EXPECT_FALSE(code.Error().empty());
        EXPECT_FALSE(code.Check("anything"));
        // A new state starts afresh.
        fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "resources/Lua/validation.lua",
                      d.dir.path() / "Lua/validation.lua", fs::copy_options::overwrite_existing);
        EXPECT_TRUE(lua.Init(d.appDir));
        EXPECT_TRUE(code.MakeNew(d.appDir));
    }
    ScriptDir none;
    fs::remove(none.dir.path() / "Lua/validation.lua");
    CMyLuaConf lua;
    EXPECT_FALSE(lua.Init(none.appDir));
    EXPECT_NE(lua.LastError().find("validation.lua"), std::string::npos);
}

TEST(ValidationScript, IntegerPartsOfTheAnswersDecide) {
    {
        ScriptDir d("fractions.lua");
        CMyLuaConf lua;
        ASSERT_TRUE(lua.Init(d.appDir));
        EXPECT_EQ(lua.CreateCode(1, 2, 3), "1234");  // a number in its text form
        EXPECT_FALSE(lua.WriteCode("x"));            // 0.5
        EXPECT_EQ(lua.TotalCode(), 1);               // 1.7
        EXPECT_FALSE(lua.VerifyCode(0, "1234"));     // 0.5
        EXPECT_FALSE(lua.Failed());
    }
    ScriptDir d("counts.lua");
    CMyLuaConf lua;
    ASSERT_TRUE(lua.Init(d.appDir));
    EXPECT_EQ(lua.CreateCode(0, 0, 0)->size(), kCodeTextMax);  // 35 bytes are taken whole
    // Below one, past what an int holds, infinite or not a number: all refused.
    for (const char* total : {"0", "-3", "0.9", "2^31", "2^40", "-2^31 - 5", "1/0", "-1/0", "0/0"}) {
        SCOPED_TRACE(total);
        ASSERT_TRUE(lua.LoadCodeFile(d.appDir + "Lua/validation.lua"));
        const std::string set = std::string("Verify.total = ") + total;
        d.dir.write("set.lua", set);
        ASSERT_TRUE(lua.LoadCodeFile(d.appDir + "set.lua"));
        EXPECT_EQ(lua.TotalCode(), -1);
    }
    EXPECT_FALSE(lua.VerifyCode(0, "x"));  // a text answer is a script fault
    EXPECT_TRUE(lua.Failed());
}

TEST(ValidationPicture, A24BitBmpOf3094BytesWithOnlyTheTextWhite) {
    ScriptDir d;
    CCreateValidateCode maker;
    ValidateCodeStyle = kStyleNoise;
    const std::string path = d.appDir + "image/0.bmp";
    ASSERT_TRUE(maker.CreatePicture(path, ""));
    const std::string bmp = FileBytes(path);
    ASSERT_EQ(bmp.size(), 3094u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[2]) | static_cast<unsigned char>(bmp[3]) << 8, 3094);
    EXPECT_EQ(bmp[10], 54);
    EXPECT_EQ(bmp[28], 24);
    for (const auto p : maker.Pixels()) {
        EXPECT_NE(p, 0xFFFFFFu);
        EXPECT_EQ(p & 0xFF0000u, 0u);  // the noise has no red
    }
    ASSERT_TRUE(maker.CreatePicture(path, "AB12"));
    int white = 0;
    for (const auto p : maker.Pixels()) white += p == 0xFFFFFFu;
    EXPECT_GT(white, 10);
    platform::ui::Image back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.GetWidth(), 50);
    EXPECT_EQ(back.GetHeight(), 20);
    EXPECT_FALSE(maker.CreatePicture(d.appDir + "missing/0.bmp", "AB12"));
}

TEST(ValidationPicture, BackgroundsOfAtLeastFiftyByTwenty) {
    ScriptDir d;
    const struct {
        int w, h;
        CCreateValidateCode::Background result;
    } cases[] = {{49, 20, CCreateValidateCode::Background::TooSmall},
                 {50, 19, CCreateValidateCode::Background::TooSmall},
                 {50, 20, CCreateValidateCode::Background::Loaded}};
    for (const auto& c : cases) {
        platform::ui::Dib24 dib(c.w, c.h);
        dib.SetPixel(0, 0, platform::ui::Rgb(10, 20, 30));
        ASSERT_TRUE(platform::ui::SaveBmp(dib, d.dir.path() / "image/bg.bmp"));
        CCreateValidateCode maker;
        EXPECT_EQ(maker.LoadBackground(d.appDir + "image/bg.bmp"), c.result);
        if (c.result != CCreateValidateCode::Background::Loaded) continue;
        ValidateCodeStyle = kStyleBackground;
        ASSERT_TRUE(maker.CreatePicture(d.appDir + "image/0.bmp", ""));
        // Row 0 from the bottom takes the background's top row: the corner, upside down.
        EXPECT_EQ(maker.Pixels()[0], 0x0A141Eu);
    }
    CCreateValidateCode maker;
    EXPECT_EQ(maker.LoadBackground(d.appDir + "image/none.bmp"), CCreateValidateCode::Background::Unreadable);
    ValidateCodeStyle = 0;
}

TEST(ValidationScript, TwoShowingsInARowUseDifferentPictures) {
    ScriptDir d;
    CMyLuaConf lua;
    ASSERT_TRUE(lua.Init(d.appDir));
    CCreateValidateCode maker;
    CodeSession code(lua, maker);
    ASSERT_TRUE(code.MakeNew(d.appDir));
    std::string path;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(code.ChoosePicture(d.appDir, path), CodeSession::Pick::Ok);
        EXPECT_EQ(code.ShownIndex(), 0);  // one picture
    }
    for (const char* extra : {"image/1.bmp", "image/2.bmp"})
        fs::copy_file(d.dir.path() / "image/0.bmp", d.dir.path() / extra);
    int last = code.ShownIndex();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(code.ChoosePicture(d.appDir, path), CodeSession::Pick::Ok);
        EXPECT_NE(code.ShownIndex(), last);
        EXPECT_EQ(path, d.appDir + "image/" + std::to_string(code.ShownIndex()) + ".bmp");
        last = code.ShownIndex();
    }
    for (const char* f : {"image/0.bmp", "image/1.bmp", "image/2.bmp"}) fs::remove(d.dir.path() / f);
    EXPECT_EQ(code.ChoosePicture(d.appDir, path), CodeSession::Pick::NoPictures);
}
