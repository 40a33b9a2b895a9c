/*
 * Checks when one app version counts as newer than another, first with a fixed table of pairs and
 * then around the version built into the program. The second part derives its neighbours from the
 * built version, so it keeps working when the project's version is raised.
 */
#include "shared/utils/versioning.h"
#include "core/config/client_config.h"

#include <gtest/gtest.h>

using namespace tabrune;

// One ordered comparison. A false result covers both equal and older, so a pair tested in both
// directions tells the two apart.
struct VersionCase {
    const char* candidate;
    const char* current;
    bool newer;
};

class VersioningTable : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersioningTable, ComparesReleaseNumbersThenPreReleases)
{
    const auto& c = GetParam();
    EXPECT_EQ(Versioning::isNewer(QString::fromLatin1(c.candidate), QString::fromLatin1(c.current)), c.newer)
        << c.candidate << " vs " << c.current;
}

// Parts compare as numbers, so 1.10 beats 1.9.9 and beta.10 beats beta.2. A missing part counts as
// zero, a fourth one is ignored, and text that is no version is never newer here. Within a
// pre-release a number sorts below a word: 4.1.0-1 comes before 4.1.0-beta.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersioningTable,
    ::testing::Values(VersionCase{"1.10", "1.9.9", true}, VersionCase{"1.2", "1.2.0", false},
                      VersionCase{"2", "1.9.9", true}, VersionCase{"1.2.3.9", "1.2.3", false},
                      VersionCase{"1.2.3", "1.2.3", false}, VersionCase{"1.2.2", "1.2.3", false},
                      VersionCase{"abc", "0.0.1", false}, VersionCase{"4.0.10", "4.0.9+75", true},
                      // a build suffix is read past, and never makes a version newer
                      VersionCase{"1.2.3+4", "1.2.2", true}, VersionCase{"4.0.9", "4.0.9+75", false},
                      VersionCase{"4.0.9+76", "4.0.9+75", false}, VersionCase{"4.0.8", "4.0.9+75", false},
                      VersionCase{"4.0.9+75", "4.0.8", true},
                      // a pre-release sorts before its release and after the release before it
                      VersionCase{"4.1.0-beta.2", "4.0.9+75", true}, VersionCase{"4.1.0-beta.2", "4.1.0", false},
                      VersionCase{"4.1.0", "4.1.0-beta.2", true}, VersionCase{"4.1.0-beta.10", "4.1.0-beta.2", true},
                      VersionCase{"4.1.0-beta", "4.1.0-alpha.9", true}, VersionCase{"4.1.0-rc.1+7", "4.1.0-rc.1", false},
                      VersionCase{"4.1.0-beta.2", "4.1.0-beta", true}, VersionCase{"4.1.0-1", "4.1.0-beta", false}));

// Against the version this build carries (its three numbers and build number come from the
// project's version): the release itself, its neighbours and a later build of it.
TEST(Versioning, TheBuiltVersionComparesByItsReleaseNumbers)
{
    const QString built = builtAppVersion();
    const auto numbers = Versioning::parseSemver(built);
    ASSERT_TRUE(built.contains(QLatin1Char('+'))) << built.toStdString();
    // The older neighbour below is made by taking one from the patch number, which must therefore
    // be above zero.
    ASSERT_GT(numbers[2], 0) << built.toStdString();
    const QString release = built.section(QLatin1Char('+'), 0, 0);
    const qint64 build = built.section(QLatin1Char('+'), 1).toLongLong();
    const auto with = [&](qint64 patch) {
        return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(patch);
    };
    // Also shows that the built version carries no pre-release part, which the comparisons below
    // depend on.
    EXPECT_EQ(with(numbers[2]), release);
    EXPECT_FALSE(Versioning::isNewer(built, built));
    EXPECT_FALSE(Versioning::isNewer(release, built));
    EXPECT_FALSE(Versioning::isNewer(built, release));
    // A higher build number alone is not an update: 4.0.9+76 does not replace 4.0.9+75.
    EXPECT_FALSE(Versioning::isNewer(QStringLiteral("%1+%2").arg(release).arg(build + 1), built));
    EXPECT_TRUE(Versioning::isNewer(built, with(numbers[2] - 1)));
    EXPECT_TRUE(Versioning::isNewer(with(numbers[2] + 1), built));
    // A beta of the next patch is already newer than this build, while a release candidate of this
    // same release comes before it.
    EXPECT_TRUE(Versioning::isNewer(with(numbers[2] + 1) + QStringLiteral("-beta.1"), built));
    EXPECT_FALSE(Versioning::isNewer(release + QStringLiteral("-rc.1"), built));
}
