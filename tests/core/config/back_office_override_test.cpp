/*
 * Checks how a back-office address taken from an environment variable is judged and then used. The
 * table feeds single texts to readBackOfficeOverride and expects either a cleaned base or a
 * refusal. The second test goes the whole way: it sets the variable, applies a small edition and
 * reads the addresses AppUrl ends up with. AppUrl's bases outlive each block, so applyClientConfig
 * has to run again after the variable changes.
 */
#include "core/config/client_config.h"
#include "core/network/app_url.h"

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

struct OverrideCase {
    const char* value;
    const char* base;  // nullptr: refused (or blank)
};

class BackOfficeOverrideTable : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(BackOfficeOverrideTable, AcceptsHttpsAnywhereAndHttpOnlyOnThisMachine)
{
    const auto& c = GetParam();
    const BackOfficeOverride read = readBackOfficeOverride(QString::fromUtf8(c.value));
    if (c.base) {
        EXPECT_EQ(read.base, QString::fromUtf8(c.base)) << c.value;
        EXPECT_TRUE(read.problem.isEmpty()) << c.value;
    } else {
        EXPECT_TRUE(read.base.isEmpty()) << c.value;
        const bool blank = QString::fromUtf8(c.value).trimmed().isEmpty();
        EXPECT_EQ(read.problem.isEmpty(), blank) << c.value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackOfficeOverrideTable,
    ::testing::Values(OverrideCase{"", nullptr}, OverrideCase{"   ", nullptr},
                      OverrideCase{"http://127.0.0.1:43120", "http://127.0.0.1:43120"},
                      OverrideCase{" http://127.0.0.1:43120/ ", "http://127.0.0.1:43120"},
                      OverrideCase{"http://localhost:8080/api//", "http://localhost:8080/api"},
                      OverrideCase{"http://[::1]:9000", "http://[::1]:9000"},
                      OverrideCase{"https://api.example.com", "https://api.example.com"},
                      OverrideCase{"https://api.example.com/v2/", "https://api.example.com/v2"},
                      // the API token would cross the network in the clear
                      OverrideCase{"http://api.example.com", nullptr}, OverrideCase{"http://192.168.1.20:8080", nullptr},
                      OverrideCase{"ftp://127.0.0.1", nullptr}, OverrideCase{"127.0.0.1:8080", nullptr},
                      OverrideCase{"/relative/path", nullptr}, OverrideCase{"https://user:pw@api.example.com", nullptr},
                      OverrideCase{"https://api.example.com/?x=1", nullptr},
                      OverrideCase{"https://api.example.com/#top", nullptr}));

// The base, panel and development addresses differ, so a check on one of them cannot pass on
// another's value.
class LoopbackEdition final : public ClientConfig {
public:
    QString baseUrl() const override { return QStringLiteral("https://edition.example.com"); }
    QString panelUrl() const override { return QStringLiteral("https://panel.example.com"); }
    QString clientWord() const override { return QStringLiteral("kelvor"); }
    QRgb mainColor() const override { return 0xFF000000; }
    QString developmentBaseUrl() const override { return QStringLiteral("https://dev.example.com"); }
};

// Holds the variable for one scope. The destructor removes it and does not bring back a value set
// before the test.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const QByteArray& value) { qputenv(kBackOfficeUrlVariable, value); }
    ~EnvironmentVariable() { qunsetenv(kBackOfficeUrlVariable); }
};

}  // namespace

// The web-panel pages come from the back office the variable names (the local one serves them).
TEST(BackOfficeOverride, TheVariableReplacesTheApiAndPanelBasesAndARefusedOneKeepsTheEdition)
{
    {
        EnvironmentVariable set("http://127.0.0.1:43120/");
        applyClientConfig(LoopbackEdition{});
        EXPECT_EQ(AppUrl::baseLive, QStringLiteral("http://127.0.0.1:43120"));
        EXPECT_EQ(AppUrl::BASE1, QStringLiteral("http://127.0.0.1:43120"));
        // The space in "a b" is written as a plus sign, and a single slash joins the path because
        // the base has lost its own.
        EXPECT_EQ(AppUrl::posInventory(QStringLiteral("a b"), QStringLiteral("e-1")),
                  QStringLiteral("http://127.0.0.1:43120/pos-inventory?auth=a+b&employee=e-1"));
        EXPECT_EQ(AppUrl::refreshToken(), QStringLiteral("http://127.0.0.1:43120/auth/refresh-token"));
    }
    {
        // Plain http to another machine is refused, so both bases must return to the edition's and
        // replace the local address left by the block above.
        EnvironmentVariable set("http://10.0.0.5:8080");
        applyClientConfig(LoopbackEdition{});
        EXPECT_EQ(AppUrl::baseLive, QStringLiteral("https://edition.example.com"));
        EXPECT_EQ(AppUrl::BASE1, QStringLiteral("https://panel.example.com"));
    }
    applyClientConfig(LoopbackEdition{});  // unset: the edition's addresses
    EXPECT_EQ(AppUrl::baseLive, QStringLiteral("https://edition.example.com"));
    EXPECT_EQ(AppUrl::BASE1, QStringLiteral("https://panel.example.com"));
}
