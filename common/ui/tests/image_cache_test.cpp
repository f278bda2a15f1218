/*
 * Asks the image cache for a good, an empty, an absent and an undecodable path, and checks which
 * of them end up in the list of missing pictures. That list outlives a single request, so it is
 * reset before the first one and again at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commonui/image_cache.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"
#include "testkit/picture_bytes.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

TEST(ImageCache, PicturesAskedForAndNotThereAreCountedByName) {
    ui::InitUi();
    testkit::TempDir dir("imgcache");
    const std::string there = dir.write("there.png", testkit::SamplePicture("pic.png")).string();
    const std::string broken = dir.write("broken.png", "not a picture").string();
    const std::string gone = dir.str() + "/gone.png";
    ui::ResetMissingPictures();
    EXPECT_FALSE(imagecache::Get(there, false).IsNull());
    EXPECT_TRUE(imagecache::Get("", false).IsNull());  // no picture asked for
    EXPECT_EQ(ui::MissingPictureCount(), 0);
    EXPECT_TRUE(imagecache::Get(gone, false).IsNull());
    // The file exists but can't be decoded, and it is listed just like the absent one.
    EXPECT_TRUE(imagecache::Get(broken, true).IsNull());
    EXPECT_EQ(ui::MissingPictures(), (std::vector<std::string>{gone, broken}));
    ui::ResetMissingPictures();
}
