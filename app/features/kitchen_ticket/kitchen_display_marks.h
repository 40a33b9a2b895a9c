#pragma once
// Whether the kitchen displays have been told about an order's lines: the "isKotSend" mark of
// each stored line, judged per kitchen printer in the same grouping as the kitchen tickets. A
// line is marked once the displays took it (`updateIsKotSent`, line by line).

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::kitchen {

class KitchenDisplayMarks {
public:
    explicit KitchenDisplayMarks(DatabaseHelper& helper = DatabaseHelper::instance()) : helper_(helper) {}

    // True when a printer with an address has lines (its own or the other stations') not yet
    // sent. `onNoAddress` is told of each printer without an address. Never throws: a failure
    // is reported and answers false.
    QCoro::Task<bool> hasUnsentLines(std::vector<DbRow> lines, std::function<void(const QString&)> onNoAddress = {});

    // The line's stored mark (none when NULL or when the line has no row). Throws on a database failure.
    QCoro::Task<std::optional<QString>> getIsKotSend(QString localItemId);
    // Marks the line sent ("true"). Throws on a database failure.
    QCoro::Task<> updateIsKotSent(QString localItemId);
    // "2 x Burger\n  Variant\n  > Cheese\n" of each line not yet sent.
    QCoro::Task<QStringList> prepareFormattedKOTItems(std::vector<DbRow> lines);

private:
    struct Grouping;
    QCoro::Task<bool> unsentImpl(std::vector<DbRow> lines, std::function<void(const QString&)> onNoAddress);
    QCoro::Task<Grouping> group(const std::vector<DbRow>& lines);
    DatabaseHelper& helper_;
};

}  // namespace tabrune::kitchen
