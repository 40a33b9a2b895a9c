#pragma once
// The local back office (tools/back_office) serving the sample restaurant on a loopback port,
// signed in to as the restaurant's demo account. For the tests that need the whole restaurant;
// their area defines TABRUNE_SAMPLE_RESTAURANT_DIR (see its CMakeLists.txt).

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "tools/back_office/http_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QString>

#include <memory>

namespace tabrune::test {

struct LocalBackOffice {
    back_office::RestaurantData restaurant;
    std::unique_ptr<back_office::BackOfficeServer> server;
    QString token;  // the session's "secretKey"
};

// Loads the sample restaurant, starts its back office over the database file `databasePath`
// and signs in with the brand code "harbour". Fails the test (fatally: wrap the call in
// ASSERT_NO_FATAL_FAILURE) when the sample cannot be read, the server does not start or the
// sign-in is refused.
inline void startLocalBackOffice(const QString& databasePath, LocalBackOffice& out)
{
    QString error;
    auto data = back_office::RestaurantData::load(QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR), &error);
    ASSERT_TRUE(data) << error.toStdString();
    out.restaurant = *data;
    out.server = std::make_unique<back_office::BackOfficeServer>(out.restaurant);
    ASSERT_TRUE(out.server->start(databasePath));
    const QString base = out.server->baseUrl();
    const std::string brand =
        httpCall("GET", base + QStringLiteral("/auth/brand-detail-by-brand-code/harbour")).packet().value("uuid", "");
    const nlohmann::ordered_json form = {{"userName", "demo@harbourkitchen.example"}, {"password", "harbour-demo"}};
    const auto login =
        httpCall("POST", base + QStringLiteral("/auth/restaurant-login?brandUuid=%1").arg(QString::fromStdString(brand)),
                 QByteArray::fromStdString(form.dump()));
    ASSERT_EQ(login.status, 200);
    out.token = QString::fromStdString(login.packet().value("secretKey", ""));
}

}  // namespace tabrune::test
