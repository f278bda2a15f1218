#include <gtest/gtest.h>

#include "mainwnd/button_vectors.h"
#include "mainwnd/permissions.h"

TEST(PermissionText, WholeNamesOnly) {
    // An entry of 120 tells nothing about 12 or 121.
    struct Case {
        const char* auth;
        const char* name;
        bool permitted;
    } cases[] = {
        {"120:false|", "120", false}, {"120:false|", "12", true},   {"120:false|", "121", true},
        {"120:true|", "120", true},   {"7=false|8=true|", "8", true}, {"7=false|8=true|", "7", false},
        {"15:false", "15", true},     // no closing "|": permitted, as before
        {"", "17", true},             {"17:FALSE|", "17", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PermissionText(c.auth).IsPermitted(c.name), c.permitted) << c.auth << " / " << c.name;
    PermissionText t("1:false|2:true|");
    EXPECT_TRUE(t.IsAnyPermitted("1,2"));
    EXPECT_FALSE(t.IsAnyPermitted("1"));
    EXPECT_TRUE(t.IsAnyPermitted("1,9"));
}
