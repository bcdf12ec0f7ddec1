/*
 * Checks where the company address comes from and which addresses are handed to the opener. The
 * profile test runs against a fresh folder named by ZENDREL_PROFILE_DIR, so a missing setting is
 * truly missing. The opening tests pass a callback in place of the process launch, which decides
 * whether the start succeeds and can note the program and arguments it was given.
 */
#include "launcher/web_opener.h"

#include "host/company_web_address.h"
#include "host/profile.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class ProfileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so TearDown can put the variable back for later tests in this process.
        saved_ = qgetenv("ZENDREL_PROFILE_DIR");
        folder = zendrel::test::MakeTempFolder();
        qputenv("ZENDREL_PROFILE_DIR", folder.toUtf8());
    }
    void TearDown() override { qputenv("ZENDREL_PROFILE_DIR", saved_); }

    QString folder;

private:
    QByteArray saved_;
};

using CompanyWebAddressTest = ProfileFolder;

TEST_F(CompanyWebAddressTest, AMissingSettingReadsAsTheDefaultAndStaysMissing) {
    bool fromDefault = false;
    EXPECT_EQ(host::ReadCompanyWebAddress(&fromDefault), "https://www.zendrel.example/");
    EXPECT_TRUE(fromDefault);
    // Reading the default must not write it: neither the key nor the file may appear.
    EXPECT_FALSE(host::OpenProfile()->contains("Settings/Company Web Address"));
    EXPECT_FALSE(QFile::exists(folder + "/Zendrel.conf"));

    host::WriteProfileString("Settings", "Company Web Address", "https://labels.zendrel.example/?a=1&b=2;c");
    EXPECT_EQ(host::ReadCompanyWebAddress(&fromDefault), "https://labels.zendrel.example/?a=1&b=2;c");
    EXPECT_FALSE(fromDefault);
}

struct Started {
    QString program;
    QStringList arguments;
};

TEST(OpenWebAddressTest, OnlyHttpAndHttpsAddressesWithAHostReachTheOpener) {
    const struct {
        const char* address;
        bool taken;
    } cases[] = {
        {"http://www.zendrel.example/", true},
        {"https://www.zendrel.example/find?a=1&b=2;c=3", true},
        {"HTTPS://WWW.ZENDREL.EXAMPLE/", true},
        {"mailto:info@zendrel.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://ftp.zendrel.example/", false},
        {"", false},
        {"https://", false},
        {"https:///labels", false},
        {"www.zendrel.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::vector<Started> started;
        const auto result =
            OpenWebAddress(QString::fromUtf8(c.address), [&](const QString& p, const QStringList& a) {
                started.push_back({p, a});
                return true;
            });
        // The predicate must agree with what OpenWebAddress does.
        EXPECT_EQ(IsOpenableWebAddress(QString::fromUtf8(c.address)), c.taken);
        if (c.taken) {
            EXPECT_EQ(result, WebOpenResult::Opened);
            // ASSERT, since started[0] is read next.
            ASSERT_EQ(started.size(), 1u);
            EXPECT_EQ(started[0].program, "xdg-open");
            EXPECT_EQ(started[0].arguments, QStringList{QString::fromUtf8(c.address)});
        } else {
            EXPECT_EQ(result, WebOpenResult::Refused);
            EXPECT_TRUE(started.empty());
        }
    }
}

TEST(OpenWebAddressTest, AnOpenerThatCannotStartIsReported) {
    // A false from the callback means the launch failed, which is a different result from a
    // refused address.
    EXPECT_EQ(OpenWebAddress("https://www.zendrel.example/",
                             [](const QString&, const QStringList&) { return false; }),
              WebOpenResult::OpenerNotStarted);
    EXPECT_STRNE(WebOpenFailureText(WebOpenResult::OpenerNotStarted), "");
    EXPECT_STRNE(WebOpenFailureText(WebOpenResult::Refused), "");
}

}  // namespace
