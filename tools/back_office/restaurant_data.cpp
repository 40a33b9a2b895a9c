/*
 * Reads a folder of JSON files into one restaurant record and answers password, setup code and
 * device questions from it. A reader object goes through the files in turn and keeps the first
 * failure; the loader stops at its next check after one, so a record is handed out only when the
 * whole folder passed. The restaurant file has to come before the staff file, because its uuid
 * goes into each employee's lock code digest. Salts and digests stay in private members, apart
 * from the public account data.
 */
#include "back_office/restaurant_data.h"

#include "core/json/bounded_json.h"
#include "features/lock/lock_code.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace tabrune::back_office {

namespace {

// Remembers the first failure: later reads do nothing and return empty values, which lets the
// loader make several checks in a row and test `failed` once after them.
struct Reader {
    QDir folder;
    QString* error;
    bool failed = false;

    // `kind` is the test the top-level value must pass, such as is_array. A failure returns a null
    // value, so `failed` has to be checked before the result is used.
    Json file(const char* name, bool (Json::*kind)() const noexcept)
    {
        if (failed)
            return {};
        QFile f(folder.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: cannot be read (%2)").arg(f.fileName(), f.errorString()));
        auto read = readBoundedJson(f.readAll());
        if (!read.ok())
            return fail(QStringLiteral("%1: %2").arg(f.fileName(), read.error().message));
        if (!(read.value().*kind)())
            return fail(QStringLiteral("%1: not the expected kind of JSON document").arg(f.fileName()));
        return std::move(read).value();
    }

    // An empty text counts as missing. Some callers ignore the result and only insist that the key
    // is there.
    QString text(const Json& in, const char* key, const char* where)
    {
        if (failed)
            return {};
        if (!in.is_object() || !in.contains(key) || !in[key].is_string() || in[key].get<std::string>().empty()) {
            fail(QStringLiteral("%1: \"%2\" is missing or not a text").arg(QLatin1String(where), QLatin1String(key)));
            return {};
        }
        return QString::fromStdString(in[key].get<std::string>());
    }

    Json fail(const QString& why)
    {
        if (!failed && error)
            *error = why;
        failed = true;
        return {};
    }
};

}  // namespace

QString RestaurantData::secretDigest(const QString& salt, const QString& secret)
{
    return QString::fromLatin1(QCryptographicHash::hash((salt + QLatin1Char(':') + secret).toUtf8(),
                                                        QCryptographicHash::Sha256).toHex());
}

std::optional<RestaurantData> RestaurantData::load(const QString& folder, QString* error)
{
    // The JSON library throws when a value has another type than asked for; here that becomes an
    // ordinary failure with a text.
    try {
        return loadChecked(folder, error);
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("%1: a value has the wrong kind (%2)").arg(folder, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

std::optional<RestaurantData> RestaurantData::loadChecked(const QString& folder, QString* error)
{
    Reader r{QDir(folder), error};
    RestaurantData d;

    const Json brand = r.file("brand.json", &Json::is_object);
    // Going on with the null value would throw in value(), and the text of load's catch would then
    // replace the reader's more exact one.
    if (r.failed)
        return std::nullopt;
    d.brandCode = r.text(brand, "brandCode", "brand.json");
    d.publishedAppVersion = r.text(brand, "publishedAppVersion", "brand.json");
    d.brandDetail = brand.value("brandDetail", Json::object());
    r.text(d.brandDetail, "uuid", "brand.json brandDetail");
    const Json account = brand.value("account", Json::object());
    d.passwordSalt_ = r.text(account, "salt", "brand.json account");
    d.passwordSha256_ = r.text(account, "passwordSha256", "brand.json account");
    r.text(account, "userName", "brand.json account");
    // Copied key by key, which keeps the salt and the password digest out of the public account.
    for (const char* key : {"userName", "firstName", "lastName", "userType"})
        if (account.contains(key))
            d.account[key] = account[key];
    const Json setup = brand.value("setupCode", Json::object());
    d.setupSalt_ = r.text(setup, "salt", "brand.json setupCode");
    d.setupSha256_ = r.text(setup, "sha256", "brand.json setupCode");

    d.devices = r.file("devices.json", &Json::is_array);
    if (r.failed)
        return std::nullopt;
    // Also makes sure that each entry is an object, which device() relies on when it calls
    // value().
    for (const auto& device : d.devices)
        r.text(device, "key", "devices.json");
    d.restaurantDetail = r.file("restaurant.json", &Json::is_object);
    if (r.failed)
        return std::nullopt;
    const QString restaurantUuid = r.text(d.restaurantDetail, "uuid", "restaurant.json");

    d.lockCards = r.file("lock_cards.json", &Json::is_array);
    if (r.failed)
        return std::nullopt;
    const Json staff = r.file("staff.json", &Json::is_array);
    if (r.failed)
        return std::nullopt;
    for (const auto& person : staff) {
        r.text(person, "uuid", "staff.json");
        const Json cards = person.value("lockCards", Json());
        if (!cards.is_array() || cards.size() != 3) {
            r.fail(QStringLiteral("staff.json: every employee needs \"lockCards\", three card numbers"));
            break;
        }
        QList<int> values;
        for (const auto& card : cards) {
            if (!card.is_number_integer() || card.get<int>() < 1) {
                r.fail(QStringLiteral("staff.json: a lock card is not a positive whole number"));
                // Leaves only the inner loop: the employee is still added, but the failure ends
                // the load at the menu file.
                break;
            }
            values << card.get<int>();
        }
        Json employee = person;
        employee.erase("lockCards");
        employee["lockCode"] = LockCode::digest(restaurantUuid, LockCode::format(values)).toStdString();
        d.employees.push_back(std::move(employee));
    }

    const Json menu = r.file("menu.json", &Json::is_object);
    if (r.failed)
        return std::nullopt;
    d.menu = menu.value("menu", Json::object());
    d.menuBuilder = menu.value("menuBuilder", Json::array());
    d.menuStructure = menu.value("menuStructure", Json::array());
    if (!r.failed && !d.menu.value("itemDetails", Json()).is_array())
        r.fail(QStringLiteral("menu.json: \"menu\" has no \"itemDetails\" list"));
    d.floors = r.file("floors.json", &Json::is_array);
    if (r.failed)
        return std::nullopt;

    const Json lists = r.file("lists.json", &Json::is_object);
    if (r.failed)
        return std::nullopt;
    for (auto it = lists.begin(); it != lists.end(); ++it)
        d.lists[it.key()] = it.value();
    // The orders the back office already held before the demo (optional).
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("past_orders.json")))) {
        // The file may be absent, but one that is there must be a list whose entries have an
        // orderId.
        d.pastOrders = r.file("past_orders.json", &Json::is_array);
        for (const auto& order : d.pastOrders)
            r.text(order, "orderId", "past_orders.json");
    }

    if (r.failed)
        return std::nullopt;
    return d;
}

// The user name may differ in case and outer spaces, the password in nothing; an empty password
// never matches.
bool RestaurantData::passwordMatches(const QString& userName, const QString& password) const
{
    const QString known = QString::fromStdString(account.value("userName", std::string()));
    return !password.isEmpty() && userName.trimmed().compare(known, Qt::CaseInsensitive) == 0 &&
           secretDigest(passwordSalt_, password) == passwordSha256_;
}

bool RestaurantData::setupCodeMatches(const QString& code) const
{
    // Put in upper case before hashing, so " ab12 " and "AB12" are alike and the file's digest
    // must be made from the upper-case form.
    return !code.trimmed().isEmpty() && secretDigest(setupSalt_, code.trimmed().toUpper()) == setupSha256_;
}

// The pointer leads into `devices` and holds only while that list is unchanged; with a repeated
// key the first entry wins.
const Json* RestaurantData::device(const QString& key) const
{
    for (const auto& d : devices)
        if (QString::fromStdString(d.value("key", std::string())) == key)
            return &d;
    return nullptr;
}

}  // namespace tabrune::back_office
