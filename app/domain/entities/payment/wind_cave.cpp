#include "domain/entities/payment/wind_cave.h"

#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record_extras/masked_record.h"

namespace tabrune::records::payment {

QString xmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

void element(QString& out, const char* name, const QString& value)
{
    out += QLatin1Char('<');
    out += QLatin1String(name);
    out += QLatin1Char('>');
    out += xmlEscaped(value);
    out += QLatin1String("</");
    out += QLatin1String(name);
    out += QLatin1String(">\n");
}

void optionalElement(QString& out, const char* name, const Text& value)
{
    if (value)
        element(out, name, *value);
}

}  // namespace

QString PaymentRequest::toXml() const
{
    QString out;
    out += QLatin1String("<Scr action=\"doScrHIT\" user=\"");
    out += xmlEscaped(user);
    out += QLatin1String("\" key=\"");
    out += xmlEscaped(key);
    out += QLatin1String("\">\n");
    if (amount)
        element(out, "Amount", money::exactFixed(*amount, 2));
    optionalElement(out, "Cur", currency);
    element(out, "TxnType", txnType);
    element(out, "Station", station);
    element(out, "TxnRef", txnRef);
    optionalElement(out, "DeviceId", deviceId);
    optionalElement(out, "PosName", posName);
    optionalElement(out, "PosVersion", posVersion);
    optionalElement(out, "VendorId", vendorId);
    optionalElement(out, "MRef", mRef);
    out += QLatin1String("</Scr>\n");
    return out;
}

namespace {

template <class T>
void textField(QString& out, const char* name, const T& value, bool first = false)
{
    if (!first)
        out += QStringLiteral(", ");
    out += QLatin1String(name);
    out += QStringLiteral(": ");
    detail::appendText(out, value);
}

}  // namespace

QString PaymentRequest::toString() const
{
    QString out = QStringLiteral("PaymentRequest(");
    textField(out, "user", user, true);
    out += QStringLiteral(", key: ");
    out += QLatin1String(kSecretMask);
    textField(out, "amount", amount);
    textField(out, "currency", currency);
    textField(out, "txnType", txnType);
    textField(out, "station", station);
    textField(out, "txnRef", txnRef);
    textField(out, "deviceId", deviceId);
    textField(out, "posName", posName);
    textField(out, "posVersion", posVersion);
    textField(out, "vendorId", vendorId);
    textField(out, "mRef", mRef);
    out += QLatin1Char(')');
    return out;
}

size_t PaymentRequest::hash() const
{
    using namespace detail;
    size_t h = std::hash<std::string_view>()("PaymentRequest");
    for (size_t v : {hashOf(user), hashOf(key), hashOf(amount), hashOf(currency), hashOf(txnType), hashOf(station),
                     hashOf(txnRef), hashOf(deviceId), hashOf(posName), hashOf(posVersion), hashOf(vendorId),
                     hashOf(mRef)})
        h = hashCombine(h, v);
    return h;
}

bool operator==(const PaymentRequest& a, const PaymentRequest& b)
{
    return a.user == b.user && a.key == b.key && a.amount == b.amount && a.currency == b.currency
        && a.txnType == b.txnType && a.station == b.station && a.txnRef == b.txnRef && a.deviceId == b.deviceId
        && a.posName == b.posName && a.posVersion == b.posVersion && a.vendorId == b.vendorId && a.mRef == b.mRef;
}

}  // namespace tabrune::records::payment
