#include "domain/entities/payment/wind_cave.h"

#include "domain/entities/money/decimal_rounding.h"

namespace tabrune::records::payment {

TABRUNE_VALUE_RECORD_DEFINE(PaymentRequest,
    field("user", &PaymentRequest::user),
    field("key", &PaymentRequest::key).masked(),
    field("amount", &PaymentRequest::amount),
    field("currency", &PaymentRequest::currency),
    field("txnType", &PaymentRequest::txnType),
    field("station", &PaymentRequest::station),
    field("txnRef", &PaymentRequest::txnRef),
    field("deviceId", &PaymentRequest::deviceId),
    field("posName", &PaymentRequest::posName),
    field("posVersion", &PaymentRequest::posVersion),
    field("vendorId", &PaymentRequest::vendorId),
    field("mRef", &PaymentRequest::mRef))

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
        element(out, "Amount", money::fixed(*amount, 2, money::Rounding::binary));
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

}  // namespace tabrune::records::payment
