// OpenCV's image codecs bring libsqlite3 into the process (through GDAL). The
// store must still reach SQLCipher's sqlite3_* and open the encrypted file.

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "testkit/temp_dir.h"

namespace clientdb {
namespace {

TEST(ClientDbWithOpenCv, EncryptedFileOpensWithTheCodecsLoaded) {
    const std::vector<uchar> notAnImage{1, 2, 3};
    EXPECT_TRUE(cv::imdecode(notAnImage, cv::IMREAD_COLOR).empty());  // the codecs are in use

    testkit::TempDir dir("clientdb-cv");
    const auto plain = dir.path() / "plain.db", path = dir.path() / "client.db";
    ASSERT_EQ(fixture::MakeDeliveredDb(plain), "");
    ASSERT_EQ(fixture::MakeEncryptedCopy(plain, path, kDefaultShippedKey), "");
    CClientDb db;
    EXPECT_EQ(db.RemoveShippedEncryption(path.string()), 0);
    ASSERT_TRUE(db.Open(path.string()));
    EXPECT_EQ(db.CountRows("PayCount"), 8);
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    in.read(head, 15);
    EXPECT_STREQ(head, "SQLite format 3");
}

}  // namespace
}  // namespace clientdb
