/*
 * Tests the location service end to end over the registered plug-in, with a fake position source
 * supplied through a factory. The fixture clears the channels and registers the plug-in before
 * each test, and takes the factory away afterwards. Each test sets its factory before asking for a
 * location, and waits for the answer with an event loop running, which the fake source needs in
 * order to reply.
 */
#include "core/platform/platform_channels.h"
#include "plugins/geolocation_plugin.h"
#include "plugins/native_plugins.h"
#include "shared/location/location_service.h"

#include <QCoro/QCoroTask>
#include <QGeoPositionInfoSource>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace tabrune;

namespace {

// A position source that answers each request, on the next turn of the event loop, with the
// position or the error it was given.
class FixedSource final : public QGeoPositionInfoSource {
public:
    // With a coordinate the source succeeds; with nullopt each request ends in a time-out error.
    FixedSource(std::optional<QGeoCoordinate> at, QObject* parent) : QGeoPositionInfoSource(parent), at_(at) {}
    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    // Agrees with what requestUpdate emits, so a caller that asks for the error and one that
    // listens for the signal learn the same thing.
    Error error() const override { return at_ ? NoError : UpdateTimeoutError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override
    {
        // A zero timer lets requestUpdate return before any signal is sent, so a caller may still
        // connect or suspend after the request. With this as its context, the callback is dropped
        // if the source is deleted first.
        QTimer::singleShot(0, this, [this] {
            if (at_)
                Q_EMIT positionUpdated(QGeoPositionInfo(*at_, QDateTime::currentDateTimeUtc()));
            else
                Q_EMIT errorOccurred(UpdateTimeoutError);
        });
    }

private:
    std::optional<QGeoCoordinate> at_;
};

class GeolocationPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformChannels::instance().clear();
        host::registerGeolocationPlugin(
            PlatformChannels::instance().registrarForPlugin(QStringLiteral("GeolocationPlugin")));
    }
    // The factory is process-wide; without this reset the fake source would carry over into later
    // tests.
    void TearDown() override { host::setPositionSourceFactory(nullptr); }
};

}  // namespace

TEST_F(GeolocationPlugin, GivesTheMachinesPositionAndNoAddress)
{
    // The new source is given the parent passed in, which ties its lifetime to that object.
    host::setPositionSourceFactory(
        [](QObject* parent) { return new FixedSource(QGeoCoordinate(51.5072, -0.1276), parent); });

    const LocationResult plain = QCoro::waitFor(LocationService::getLocation());
    // The error text is printed on failure, as the location values below mean nothing without a
    // successful result.
    ASSERT_TRUE(plain.ok()) << plain.error.toStdString();
    EXPECT_DOUBLE_EQ(plain.location.value(QStringLiteral("latitude")).toDouble(), 51.5072);
    EXPECT_DOUBLE_EQ(plain.location.value(QStringLiteral("longitude")).toDouble(), -0.1276);

    // The desktop has no reverse geocoding: the position still comes, the address keys stay none.
    const LocationResult named = QCoro::waitFor(LocationService::getLocation(true));
    ASSERT_TRUE(named.ok()) << named.error.toStdString();
    EXPECT_DOUBLE_EQ(named.location.value(QStringLiteral("latitude")).toDouble(), 51.5072);
    for (const char* key : {"country", "state", "city"}) {
        // Presence is checked apart from null, because looking up an absent key would give a null
        // value as well.
        EXPECT_TRUE(named.location.contains(QString::fromLatin1(key))) << key;
        EXPECT_TRUE(named.location.value(QString::fromLatin1(key)).isNull()) << key;
    }
}

TEST_F(GeolocationPlugin, AMachineWithoutALocationServiceOrPositionFails)
{
    // Two different failures with two different texts: here no source can be made at all, while
    // further down a source exists but answers with a time-out.
    host::setPositionSourceFactory([](QObject*) -> QGeoPositionInfoSource* { return nullptr; });
    EXPECT_EQ(QCoro::waitFor(LocationService::getLocation()).error, QStringLiteral("Location services are disabled."));

    host::setPositionSourceFactory([](QObject* parent) { return new FixedSource(std::nullopt, parent); });
    const LocationResult none = QCoro::waitFor(LocationService::getLocation());
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.error, QStringLiteral("No position within the time-out"));
}
