/*
 * Turns account rows from the database into the words, colours and amounts the accounts screens
 * show. The row readers come first, and the title, tile and figure helpers build on them, so a
 * missing column ends up as an empty text or 0 instead of an error. Statuses and account types are
 * compared as exact, case-sensitive strings with a fallback for unknown ones. Nothing here keeps
 * state.
 */
#include "features/account_screens/account_view_text.h"

#include "core/config/app_string.h"
#include "domain/entities/account/account_rules.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tabrune::account_screens {

namespace AC = accounts::AccountCredit;

QString accountMoney(double amount, const QString& symbol)
{
    const QString digits = money::fixed(std::isfinite(amount) ? amount : 0.0, 2, money::Rounding::decimal);
    // The sign is read from the rounded digits and moved ahead of the symbol: -12.5 becomes
    // "-12.50" and then "-$12.50".
    if (digits.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + symbol + digits.mid(1);
    return symbol + digits;
}


double rowNumber(const DbRow& row, const char* column)
{
    return row.value(QLatin1String(column)).toFiniteNumber();
}

QString rowText(const DbRow& row, const char* column) { return row.value(QLatin1String(column)).toString(); }

QString accountTitle(const DbRow& row)
{
    const QString business = rowText(row, "businessName").trimmed();
    return business.isEmpty() ? rowText(row, "name") : business;
}

QString avatarInitials(const QString& title)
{
    // Empty parts are skipped, so a blank title gives no words and ends as "?".
    const QStringList words = title.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString initials;
    for (int i = 0; i < words.size() && i < 2; ++i) {
        // A letter outside the basic plane (an emoji) is kept whole.
        const QString& w = words[i];
        // QString counts UTF-16 units, and such a letter takes two; cutting after one would leave
        // half a pair.
        const int len = (w.size() > 1 && w[0].isHighSurrogate()) ? 2 : 1;
        initials += w.left(len).toUpper();
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

QColor avatarColor(const QString& accountType)
{
    if (accountType == QLatin1String("Corporate"))
        return QColor(0x19, 0x76, 0xD2);
    if (accountType == QLatin1String("Staff"))
        return QColor(0xEF, 0x6C, 0x00);
    return QColor(0x38, 0x8E, 0x3C);
}

StatusLook statusLook(const QString& status)
{
    if (status == QLatin1String("PENDING"))
        return {QStringLiteral("Pending"), QColor(0xFF, 0x8F, 0x00), true};
    if (status == QLatin1String("ACTIVE"))
        return {QStringLiteral("Active"), QColor(0x38, 0x8E, 0x3C), true};
    if (status == QLatin1String("HOLD"))
        return {QStringLiteral("Hold"), QColor(0xFF, 0x57, 0x22), true};
    if (status == QLatin1String("SUSPENDED"))
        return {QStringLiteral("Suspended"), QColor(0xC6, 0x28, 0x28), true};
    return {QStringLiteral("NA"), QColor(0x21, 0x21, 0x21), false};
}

QString tileSubtitleLead(const DbRow& row)
{
    // Complements accountTitle(): when the business name is the title, the person's name goes
    // here; otherwise the name is already the title and the type is shown.
    return rowText(row, "businessName").trimmed().isEmpty() ? rowText(row, "accountType") : rowText(row, "name");
}

QString tileStatusTail(const DbRow& row)
{
    const QString status = rowText(row, "accountStatus");
    // An unknown status gets no tail, although statusLook() would call it "NA".
    if (status == QLatin1String("PENDING") || status == QLatin1String("HOLD") || status == QLatin1String("SUSPENDED"))
        return QStringLiteral(" · ") + statusLook(status).text;
    return {};
}

QList<Figure> accountFigures(const DbRow& account, const DbRow& lastPayment, int chargedOrders, const QString& symbol)
{
    // One stored figure feeds the due amount, the advance and the available credit below.
    const double used = rowNumber(account, "usedLimit");
    const double limit = rowNumber(account, "accountLimit");
    QList<Figure> figures;
    const double advance = AC::advance(used);
    figures << Figure{QStringLiteral("Balance Due"), accountMoney(AC::due(used), symbol),
                      advance > 0 ? AppString::accountAdvanceOf(accountMoney(advance, symbol)) : QString()};
    // Never shown below zero: a limit of 100 with 130 used gives 0, while 30 used gives 70.
    const double available = std::max(0.0, accounts::round2(limit - used));
    figures << Figure{QStringLiteral("Credit limit"), accountMoney(limit, symbol), AppString::accountAvailableOf(accountMoney(available, symbol))};
    if (lastPayment.isEmpty()) {
        figures << Figure{QStringLiteral("Last Payment"), QStringLiteral("—"), QStringLiteral("No payments yet")};
    } else {
        // createdOn holds milliseconds since the epoch; the date is shown in local time with
        // English month names.
        const qint64 at = rowText(lastPayment, "createdOn").toLongLong();
        figures << Figure{QStringLiteral("Last Payment"), accountMoney(rowNumber(lastPayment, "transactionAmount"), symbol),
                          QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(at), QStringLiteral("dd MMM yyyy, h:mm AP"))};
    }
    const double discount = rowNumber(account, "discountValue");
    // The tolerance lets a stored 9.9999999999 count as whole: 10 prints as "10%", 12.5 as
    // "12.50%".
    const bool whole = std::abs(discount - std::round(discount)) < 1e-9;
    const QString percent = whole ? QString::number(static_cast<qint64>(std::round(discount)))
                                  : money::fixed(discount, 2, money::Rounding::decimal);
    figures << Figure{QStringLiteral("Discount"), percent + QLatin1Char('%'),
                      AppString::accountChargedOrders(chargedOrders)};
    return figures;
}

}  // namespace tabrune::account_screens
