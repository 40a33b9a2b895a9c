#pragma once
// What the kitchen ticket builder reads and writes: an order's lines with their option titles,
// the menu facts of its items (kept off the kitchen printers, condiments, course), the order's
// row, the table layout, the lines' "printed to the kitchen" flags, and the mark that lines were
// sent to the kitchen.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::data {

// A line as a kitchen ticket was made from it: the ticket is stored only while the line is still
// so, and not printed by another ticket meanwhile (a void stored between the ticket's read and its
// store would otherwise go to the kitchen as the ordinary line it was).
struct KitchenLineSeen {
    QString localItemId;
    QString state;  // KitchenTicketRepository::kitchenStateOf the row read
};

class KitchenTicketRepository {
public:
    explicit KitchenTicketRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The order's stored lines in the order they were stored, each with the titles of its
    // options under "customizations" (a JSON list of {"title": ...}).
    QCoro::Task<DbResult<DbRows>> orderLines(QString orderId);
    // One row per known item of `itemUuids`: its uuid, "isKOTExclude", "condimentList" and the
    // title of its course as "courseTitle" (null without a course).
    QCoro::Task<DbResult<DbRows>> menuFacts(QStringList itemUuids);
    // The order's row; none when the order is not stored.
    QCoro::Task<DbResult<std::optional<DbRow>>> orderRow(QString orderId);
    // The stored table layout (the floors' JSON); none when no layout is stored.
    QCoro::Task<DbResult<std::optional<QString>>> tableLayoutJson();
    // Each line of the order with its "localItemId" and "isKotPrint".
    QCoro::Task<DbResult<DbRows>> printedFlags(QString orderId);
    // Marks the lines `localItemIds` as printed to the kitchen, in one statement.
    QCoro::Task<DbStatus> markPrinted(QStringList localItemIds);
    // The same inside a write already running on the connection.
    static DbStatus markPrinted(SqliteConnection& connection, const QStringList& localItemIds);

    // What a ticket shows of a stored line (its void mark, its quantity, its last change).
    static QString kitchenStateOf(const DbRow& line);
    // Inside a write: whether each line of `seen` is still a line of `orderId` in the state it
    // was seen in, and not printed to the kitchen.
    static DbResult<bool> stillAsSeen(SqliteConnection& connection, const QString& orderId,
                                      const std::vector<KitchenLineSeen>& seen);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
