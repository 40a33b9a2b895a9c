#pragma once
// Units paid per cart line by an Item tender, as a settlement row keeps them in
// "localOrderItemQuantities": the one reader and writer of that text, for the tenders taken here
// and for those a server copy of the order brings.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace tabrune::records::payment {

class ItemQuantityShare {
public:
    // From the stored text: a JSON array of {"localOrderItemId", "quantity"} or a JSON object
    // of id to units; anything unreadable gives an empty map.
    static QMap<QString, int> parse(const QString& value);
    // The entries with a line id and more than 0 units, as {"localOrderItemId", "quantity"}.
    static QList<QVariantMap> toList(const QMap<QString, int>& units);
    // The stored text: empty when nothing is recorded, else the JSON array of `toList`.
    static QString encode(const QMap<QString, int>& units);
    // The units paid per line over an order's Item rows, each given as its line ids and its
    // unit counts: counted units add up; a line a row names without a count is paid whole.
    static std::pair<QMap<QString, int>, QStringList> paidUnits(const QList<std::pair<QStringList, QMap<QString, int>>>& rows);
    // The part of `amount` (a line's price, tax, surcharge or discount) that falls on units
    // paid + 1 .. paid + selected of a line of `quantity` units: each boundary is the amount
    // shared to the whole cent below, so the unit that completes the line takes the rest.
    static double portion(int paidUnits, int selectedUnits, int quantity, double amount);
};

}  // namespace tabrune::records::payment
