#include "features/card_payment_log/payment_log_redactor.h"

#include <QRegularExpression>

#include <functional>
#include <optional>
#include <set>

namespace tabrune::paymentlog {

namespace {

const QString kRedacted = QStringLiteral("***REDACTED***");

// One left-to-right scan: each match is replaced by what `replace` gives, or kept as it stands
// when it gives none; text inside a match is never scanned again.
QString replaceEach(const QString& text, const QRegularExpression& pattern,
                    const std::function<std::optional<QString>(const QRegularExpressionMatch&)>& replace)
{
    QString out;
    qsizetype from = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        const std::optional<QString> replaced = replace(m);
        out += replaced ? *replaced : m.captured();
        from = m.capturedEnd();
    }
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

const QRegularExpression& credentialAttribute()
{
    static const QRegularExpression re(QStringLiteral(R"re(\b(user|key|password|pass|token)\s*=\s*(['"])(.*?)\2)re"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression& jsonPair()
{
    static const QRegularExpression re(QStringLiteral(R"re("([A-Za-z0-9_\-]+)"\s*:\s*"((?:\\.|[^"\\])*)")re"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression& xmlElement()
{
    static const QRegularExpression re(QStringLiteral(R"re(<([A-Za-z0-9_\-]+)>(.*?)</\1>)re"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression& cardNumber()
{
    static const QRegularExpression re(QStringLiteral(R"re((?<!\d)\d{14,19}(?!\d))re"));
    return re;
}

constexpr int kMaxNesting = 64;

// The XML elements whose lower-cased name is in `names` get the value `value(original)`. The
// content of any other element is scanned in turn, so a secret inside an unlisted element (a
// <Key> inside <Scr>) is still found; past 64 levels the content is withheld as a whole.
QString replaceElements(const QString& text, const std::set<QString>& names,
                        const std::function<QString(const QString&)>& value, int depth)
{
    return replaceEach(text, xmlElement(), [&](const QRegularExpressionMatch& m) -> std::optional<QString> {
        const QString name = m.captured(1);
        QString inner;
        if (names.count(name.toLower()))
            inner = value(m.captured(2));
        else if (depth >= kMaxNesting)
            inner = kRedacted;
        else
            inner = replaceElements(m.captured(2), names, value, depth + 1);
        return QLatin1Char('<') + name + QLatin1Char('>') + inner + QStringLiteral("</") + name + QLatin1Char('>');
    });
}

// The JSON pairs, then the XML elements, whose lower-cased name is in `names`, get the value
// `value(original value)`.
QString replaceNamed(const QString& text, const std::set<QString>& names,
                     const std::function<QString(const QString&)>& value)
{
    const QString json = replaceEach(text, jsonPair(), [&](const QRegularExpressionMatch& m) -> std::optional<QString> {
        const QString name = m.captured(1);
        if (!names.count(name.toLower()))
            return std::nullopt;
        return QLatin1Char('"') + name + QStringLiteral("\": \"") + value(m.captured(2)) + QLatin1Char('"');
    });
    return replaceElements(json, names, value, 0);
}

}  // namespace

QString PaymentLogRedactor::redact(const QString& text)
{
    if (text.isEmpty())
        return text;
    static const std::set<QString> secrets{
        QStringLiteral("key"),    QStringLiteral("windcavekey"),   QStringLiteral("apikey"), QStringLiteral("x-api-key"),
        QStringLiteral("password"), QStringLiteral("pass"),        QStringLiteral("secret"), QStringLiteral("authorization"),
        QStringLiteral("auth"),   QStringLiteral("cookie"),        QStringLiteral("token"),  QStringLiteral("accesstoken")};
    static const std::set<QString> images{QStringLiteral("receiptlogo"), QStringLiteral("receiptimagedata"),
                                          QStringLiteral("digitalsig"), QStringLiteral("signature"),
                                          QStringLiteral("signatureimage")};

    QString out = replaceEach(text, credentialAttribute(), [](const QRegularExpressionMatch& m) -> std::optional<QString> {
        const QString quote = m.captured(2);
        return m.captured(1) + QLatin1Char('=') + quote + kRedacted + quote;
    });
    out = replaceNamed(out, secrets, [](const QString&) { return kRedacted; });
    out = replaceNamed(out, images, [](const QString& v) { return QStringLiteral("[%1 bytes omitted]").arg(v.size()); });
    out = replaceEach(out, cardNumber(), [](const QRegularExpressionMatch& m) -> std::optional<QString> {
        const QString digits = m.captured();
        return QString(digits.size() - 4, QLatin1Char('*')) + digits.right(4);
    });
    if (out.size() > kMaxLength) {
        const qsizetype cut = out.size() - kMaxLength;
        out = out.left(kMaxLength) + QStringLiteral("\n…[truncated, %1 chars omitted]").arg(cut);
    }
    return out;
}

}  // namespace tabrune::paymentlog
