/*
 * Runs LocationService against a scripted geolocation channel and checks which calls it makes and
 * what it returns. The service asks whether location is enabled, then about permission, then for
 * the position, and only on request for an address. A failure in the earlier steps ends in an
 * error text, while a failed address lookup still leaves a usable position. Each test changes the
 * scripted answers before it calls the service.
 */
#include "shared/location/location_service.h"

#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace tabrune;

namespace {

// The platform's geolocation as a scripted channel: answers per method, and the calls made.
class Geolocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler is registered on a process-wide object and captures this fixture, so
        // TearDown must remove it before the fixture is destroyed.
        PlatformChannels::instance().setMethodHandler(
            QString::fromLatin1(channels::kGeolocation),
            [this](const QString& method, const QVariant& arguments, engine::ReplyFn reply) {
                // Calls are noted before they are answered, so methods without an answer are
                // recorded as well.
                calls << method;
                lastArguments = arguments;
                // The two permission answers are read from the fields at call time, which lets a
                // test change them between two requests.
                if (method == QLatin1String("checkPermission"))
                    return reply(engine::ChannelReply::success(permission));
                if (method == QLatin1String("requestPermission"))
                    return reply(engine::ChannelReply::success(afterRequest));
                // A method without a scripted answer replies as not implemented. That is how the
                // address lookup fails unless a test adds an answer for it.
                if (!answers.contains(method))
                    return reply(engine::ChannelReply::notImplemented());
                reply(answers.value(method));
            });
        // The defaults describe a working device: services on, permission already given and a
        // fixed position.
        answers.insert(QStringLiteral("isLocationServiceEnabled"), engine::ChannelReply::success(true));
        answers.insert(QStringLiteral("getCurrentPosition"),
                       engine::ChannelReply::success(QVariantMap{{QStringLiteral("latitude"), 51.5},
                                                                 {QStringLiteral("longitude"), -0.12}}));
    }
    void TearDown() override
    {
        PlatformChannels::instance().removeMethodHandler(QString::fromLatin1(channels::kGeolocation));
    }

    QHash<QString, engine::ChannelReply> answers;
    QString permission = QStringLiteral("whileInUse");
    // Matters only while the permission above is "denied", since the service doesn't ask in the
    // other cases.
    QString afterRequest = QStringLiteral("denied");
    QStringList calls;
    // Overwritten by every call, so it holds the arguments of the latest one only.
    QVariant lastArguments;
};

TEST_F(Geolocation, WithoutTheAddressTheThreeAddressKeysArePresentAndNull)
{
    const LocationResult result = QCoro::waitFor(LocationService::getLocation());
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // A QVariantMap keeps its keys sorted, so the expected list is alphabetical. It also proves
    // the address keys exist; value() alone returns the same invalid variant for a missing key.
    EXPECT_EQ(result.location.keys(), (QStringList{"city", "country", "latitude", "longitude", "state"}));
    EXPECT_DOUBLE_EQ(result.location.value(QStringLiteral("latitude")).toDouble(), 51.5);
    EXPECT_DOUBLE_EQ(result.location.value(QStringLiteral("longitude")).toDouble(), -0.12);
    for (const char* key : {"country", "state", "city"})
        EXPECT_TRUE(result.location.value(QLatin1String(key)).isNull()) << key;
    EXPECT_FALSE(calls.contains(QStringLiteral("placemarkFromCoordinates")));
}

TEST_F(Geolocation, PermissionsDecideWhetherThePositionIsRead)
{
    // A first "denied" is not final: the service asks once more and goes by the new answer, here
    // "whileInUse".
    permission = QStringLiteral("denied");
    afterRequest = QStringLiteral("whileInUse");
    EXPECT_TRUE(QCoro::waitFor(LocationService::getLocation()).ok());
    EXPECT_TRUE(calls.contains(QStringLiteral("requestPermission")));

    // The permission is still "denied", so both of these requests ask again and fail with
    // different texts, depending on the answer.
    afterRequest = QStringLiteral("denied");
    EXPECT_EQ(QCoro::waitFor(LocationService::getLocation()).error, QStringLiteral("Location permissions are denied"));
    afterRequest = QStringLiteral("deniedForever");
    EXPECT_EQ(QCoro::waitFor(LocationService::getLocation()).error,
              QStringLiteral("Location permissions are permanently denied."));

    // Earlier requests in this test did ask for permission and read a position, so the record is
    // emptied before checking that neither happens.
    calls.clear();
    permission = QStringLiteral("deniedForever");
    EXPECT_EQ(QCoro::waitFor(LocationService::getLocation()).error,
              QStringLiteral("Location permissions are permanently denied."));
    EXPECT_FALSE(calls.contains(QStringLiteral("requestPermission")));  // not asked again
    EXPECT_FALSE(calls.contains(QStringLiteral("getCurrentPosition")));
}

TEST_F(Geolocation, DisabledOrAbsentServicesFailWithTheirText)
{
    answers.insert(QStringLiteral("isLocationServiceEnabled"), engine::ChannelReply::success(false));
    EXPECT_EQ(QCoro::waitFor(LocationService::getLocation()).error, QStringLiteral("Location services are disabled."));
    // With no handler at all, the service reports the same text as for disabled services, even
    // when an address is wanted.
    PlatformChannels::instance().removeMethodHandler(QString::fromLatin1(channels::kGeolocation));
    EXPECT_EQ(QCoro::waitFor(LocationService::getLocation(true)).error,
              QStringLiteral("Location services are disabled."));
}

TEST_F(Geolocation, TheAddressComesFromTheFirstPlacemarkAndItsFailureKeepsThePosition)
{
    // No placemark answer is scripted yet, so the lookup fails. The result must still be ok, with
    // the position filled and the city null.
    LocationResult noGeocoding = QCoro::waitFor(LocationService::getLocation(true));
    ASSERT_TRUE(noGeocoding.ok());
    EXPECT_DOUBLE_EQ(noGeocoding.location.value(QStringLiteral("latitude")).toDouble(), 51.5);
    EXPECT_TRUE(noGeocoding.location.value(QStringLiteral("city")).isNull());

    // The state is taken from administrativeArea and the city from locality. The second placemark
    // is there to show that it is ignored.
    answers.insert(QStringLiteral("placemarkFromCoordinates"),
                   engine::ChannelReply::success(QVariantList{
                       QVariantMap{{QStringLiteral("country"), QStringLiteral("United Kingdom")},
                                   {QStringLiteral("administrativeArea"), QStringLiteral("England")},
                                   {QStringLiteral("locality"), QStringLiteral("London")}},
                       QVariantMap{{QStringLiteral("country"), QStringLiteral("Elsewhere")}}}));
    const LocationResult full = QCoro::waitFor(LocationService::getLocation(true));
    EXPECT_EQ(full.location.value(QStringLiteral("country")).toString(), QStringLiteral("United Kingdom"));
    EXPECT_EQ(full.location.value(QStringLiteral("state")).toString(), QStringLiteral("England"));
    EXPECT_EQ(full.location.value(QStringLiteral("city")).toString(), QStringLiteral("London"));
    // The address lookup is the last call made, so these arguments show that it was given the
    // position just read.
    EXPECT_DOUBLE_EQ(lastArguments.toMap().value(QStringLiteral("latitude")).toDouble(), 51.5);
}

}  // namespace
