#pragma once
// Small building blocks of the home screens: names shortened for cards and cells, the
// digits-only rule of mobile numbers, order times, and what a card shows
// for an order row that may miss any field.

#include "core/database/db_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tabrune::home {

// Trimmed; longer than 15 characters: its first 15 and "...".
QString formatCustomerName(const QString& name);
// The covers text staff may not start a tab with: exactly "0". Empty is allowed (no cover
// count), and so is "00", which the tab takes as a count of 0.
bool coversRefused(const QString& covers);
// Only the digits, at most 15.
QString mobileDigits(const QString& typed);
// A text made of decimal digits only (a time in milliseconds).
bool digitsOnly(const QString& text);
// "hh:mm a" of a createdAt in milliseconds; empty when it is not digits only.
QString orderTime(const QString& createdAt);

// What one order card shows; every text is present (a missing field gives a placeholder).
struct OrderCardText {
    QString title;     // customer name, else the order type, else "Order"
    QString subtitle;  // order type, and the provider of an outside-platform order
    QString number;    // "#" + sno, empty for 0 or none
    QString total;     // amount with two decimals, "-" when none
    QString time;
    bool thirdParty = false;
};
OrderCardText orderCardText(const QVariantMap& order, const QString& currencySymbol);
// The lines of a home-screen order card, top to bottom; a hidden line keeps its place.
struct OrderCardLines {
    QString number;      // "#" + sno; empty (left out) when sno is 0 or missing
    QString serverId;    // "#" + orderId1; empty when there is none
    QString provider;    // the outside platform; empty when blank
    QString customer;    // the customer name, "-" when absent
    QString orderType;   // as stored ("DineIn", "TakeAway", "HomeDelivery"), empty when absent
    QString tillLine;    // short till name, "-", sno (six digits or more: without its first five); empty for sno 0
    QString time;        // "hh:mm a" of createdAt when it is digits only
};
OrderCardLines orderCardLines(const QVariantMap& order);
// Cards a row in the list view: the width divided by 150, held between 1 and 12.
int orderGridColumns(int width);
// The lines of an order's panel in a table's "Select Order" list: "POS Order Id:" (only with a
// server id), "Order Id:" till-sno (customer), "Time:" and "Amount:".
QStringList orderPanelLines(const QVariantMap& order, const QString& currencySymbol);
// An order whose total, written with two decimals, is exactly "0.00" (a missing total counts as
// 0; a tiny negative one writes "-0.00" and is no zero order).
bool isZeroOrder(const QVariantMap& order);
// "Delete this order? No items available." when the total shows as 0.00, else "... Items still available.".
QString deleteTitle(const QVariantMap& order);

// Stored rows as maps, one entry per column (of two equal names the later wins).
QList<QVariantMap> rowsAsMaps(const DbRows& rows);

}  // namespace tabrune::home
