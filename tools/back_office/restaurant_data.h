#pragma once
// A restaurant as the local back office serves it, read from a folder of JSON files (see
// sample_restaurant/README.md for the files and their keys). Secrets are kept as salted SHA-256
// digests; the employees' lock-code digests are computed here from their picture cards with the
// till's own rule, so the files and the till can never disagree on it.

#include <QString>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace tabrune::back_office {

using Json = nlohmann::ordered_json;

struct RestaurantData {
    QString brandCode;
    Json brandDetail = Json::object();       // the brand-code answer
    Json account = Json::object();           // userName, firstName, lastName, userType (no secrets)
    QString publishedAppVersion;
    Json devices = Json::array();            // key, value, label, posDeviceTitle, tillDeviceType, ...
    Json restaurantDetail = Json::object();
    Json employees = Json::array();          // with "lockCode" computed, without "lockCards"
    Json lockCards = Json::array();          // lockId, characterSeq, name, colour, shape
    Json menu = Json::object();              // the menu item list answer
    Json menuBuilder = Json::array();        // empty: the till stores the flat menu
    Json menuStructure = Json::array();
    Json floors = Json::array();
    std::map<std::string, Json> lists;       // path below the employee API to its packet
    Json pastOrders = Json::array();         // orders kept before the demo, in the order-detail form

    // Reads `folder`; on failure the text says which file and what is wrong.
    static std::optional<RestaurantData> load(const QString& folder, QString* error);

    bool passwordMatches(const QString& userName, const QString& password) const;
    bool setupCodeMatches(const QString& code) const;
    // The device of `key`, or null.
    const Json* device(const QString& key) const;

    // Salted SHA-256 in lowercase hexadecimal, as the files keep their secrets.
    static QString secretDigest(const QString& salt, const QString& secret);

private:
    static std::optional<RestaurantData> loadChecked(const QString& folder, QString* error);
    QString passwordSalt_, passwordSha256_;
    QString setupSalt_, setupSha256_;
};

}  // namespace tabrune::back_office
