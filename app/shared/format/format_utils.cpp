#include "shared/format/format_utils.h"

#include "core/network/host_lookup.h"
#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"
#include "shared/ui/app_color.h"
#include "shared/ui/toasts.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tabrune::Utils {

qint64 convertToPaisa(qint64 unitSubdivision, double amount)
{
    if (amount == 0.0 || !std::isfinite(amount))
        return 0;
    const double multiplier = unitSubdivision > 0 ? static_cast<double>(unitSubdivision) : 100.0;
    const double product = amount * multiplier;
    // 2^63: a product at or beyond it has no whole number of this width.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(product) || std::fabs(product) >= kLimit)
        return 0;
    // The exact binary product, a tie going away from zero.
    bool ok = false;
    const qint64 units = money::fixed(product, 0, money::Rounding::binary).toLongLong(&ok);
    return ok ? units : 0;
}

namespace {
QString cleanPart(const std::optional<QString>& part)
{
    const QString trimmed = part.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || trimmed.toLower() == QLatin1String("null"))
        return {};
    return trimmed;
}

// The text form of a decoded JSON value, as the address fields carry it.
std::optional<QString> textAt(const records::Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return records::jsonText(*it);
}
}  // namespace

QString formatDeliveryAddress(const std::optional<QString>& line1, const std::optional<QString>& line2,
                              const std::optional<QString>& line3, const std::optional<QString>& postCode)
{
    QStringList parts;
    for (const auto* part : {&line1, &line2, &line3, &postCode}) {
        const QString cleaned = cleanPart(*part);
        if (!cleaned.isEmpty())
            parts << cleaned;
    }
    return parts.join(QStringLiteral(", "));
}

QString formatDeliveryAddressFrom(const records::Json& value)
{
    if (!value.is_object())
        return {};
    return formatDeliveryAddress(textAt(value, "addressLine1"), textAt(value, "addressLine2"),
                                 textAt(value, "addressLine3"), textAt(value, "pinCode"));
}

QString truncateText(const QString& text)
{
    return text.size() > 30 ? text.left(30) + QStringLiteral("...") : text;
}

QString shortDeviceName(const QString& name)
{
    return name.size() < 9 ? name : name.left(8) + QStringLiteral("..");
}

QString replaceSuperscript(QString text)
{
    text.replace(QStringLiteral("\u1D57\u02B0"), QStringLiteral("th"));
    text.replace(QStringLiteral("\u1D57"), QStringLiteral("t"));
    text.replace(QStringLiteral("\u02B0"), QStringLiteral("h"));
    return text;
}

QString generateRandomHex()
{
    static const char kDigits[] = "0123456789abcdef";
    QString out;
    out.reserve(24);
    for (int i = 0; i < 24; ++i)
        out.append(QLatin1Char(kDigits[RandomSource::instance().nextBounded(16) % 16]));
    return out;
}

bool emailValidation(const QString& text, QWidget* context)
{
    if (text.trimmed().isEmpty()) {
        showSnackBar(context, QStringLiteral("Please fill all the details"),
                     {.backgroundColor = AppColor::mainColor(), .snackBarDuration = 1000});
        return false;
    }
    // No end anchor: anything may follow a matching beginning. "+-/" in the first class is
    // the range from "+" to "/".
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9]+\\.[a-zA-Z]+"));
    return pattern.match(text).hasMatch();
}

QCoro::Task<bool> isValidEmail1(QString text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    if (!pattern.match(text).hasMatch())
        co_return false;
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() != 2 || parts[1].isEmpty())
        co_return false;
    const QList<QHostAddress> found = co_await HostLookup::instance().addresses(parts[1]);
    co_return !found.isEmpty() && !found.first().isNull();
}

QString amountText(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0.00");
    return money::fixed(amount, 2, money::Rounding::decimal);
}

QString formatEpochMsText(const QString& text, const QString& pattern)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return text;
    bool ok = false;
    const qint64 ms = trimmed.toLongLong(&ok);
    if (!ok)
        return text;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    if (!when.isValid() || when.date().year() < 1 || when.date().year() > 9999)
        return text;
    return QLocale::c().toString(when, pattern);
}

}  // namespace tabrune::Utils
