#include "shopdesk/db_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/host_context.h"
#include "clientdb/pic_store.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/testing.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

class DbPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        host.m_strAppDir = dir.str() + "/";
        g_pubdata = &host;
    }
    void TearDown() override { g_pubdata = nullptr; }

    void storeRedPicture(int w, int h) {
        std::vector<std::uint32_t> pixels(std::size_t(w * h), 0xFFFF0000u);  // opaque red, ARGB
        std::filesystem::create_directories(dir.path() / "image");
        ASSERT_TRUE(
            ui::Image::FromArgb(w, h, pixels.data()).SavePng(dir.path() / "image" / DbPicture::kPictureName));
        CDbPicOper().SavePicture(DbPicture::kPictureName);
    }

    ui::Image show(DbPicture& dlg) {
        EXPECT_TRUE(dlg.CreateModeless());
        dlg.ShowWindow(ui::SW_SHOW);
        ui::PumpMessages();
        return ui::testing::Render(dlg.GetSafeHwnd());
    }

    testkit::TempDir dir{"dbpicture"};
    HostContext host;
};

TEST_F(DbPictureTest, PaintsTheStoredPictureAtItsSizeOnWhite) {
    storeRedPicture(30, 20);
    DbPicture dlg;
    const ui::Image img = show(dlg);
    EXPECT_GT(dlg.PictureLength(), 0);
    EXPECT_EQ(img.GetPixel(50, 50), ui::Rgb(255, 255, 255));
    EXPECT_EQ(img.GetPixel(100, 100), ui::Rgb(255, 0, 0));
    EXPECT_EQ(img.GetPixel(129, 119), ui::Rgb(255, 0, 0));
    EXPECT_EQ(img.GetPixel(131, 121), ui::Rgb(255, 255, 255));  // natural size, not stretched
}

TEST_F(DbPictureTest, WithoutAStoredPictureOnlyTheBackgroundIsPainted) {
    DbPicture dlg;
    const ui::Image img = show(dlg);
    EXPECT_TRUE(dlg.PictureBytes().empty());
    EXPECT_EQ(img.GetPixel(110, 110), ui::Rgb(255, 255, 255));
}

}  // namespace
