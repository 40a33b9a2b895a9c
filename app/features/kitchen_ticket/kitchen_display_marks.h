#pragma once
// Whether the kitchen displays have been told about an order's lines: the "isKotSend" mark of
// each stored line, judged per kitchen printer in the same grouping as the kitchen tickets.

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
    // Marks sent every line of a printer with an address whose group has unsent lines.
    QCoro::Task<> markSent(std::vector<DbRow> lines);

    QCoro::Task<std::optional<QString>> isKotSend(QString localItemId);
    QCoro::Task<> setKotSent(QString localItemId);
    // "2 x Burger\n  Variant\n  > Cheese\n" of each line not yet sent.
    QCoro::Task<QStringList> formattedUnsent(std::vector<DbRow> lines);

private:
    struct Grouping;
    QCoro::Task<bool> unsentImpl(std::vector<DbRow> lines, std::function<void(const QString&)> onNoAddress);
    QCoro::Task<Grouping> group(const std::vector<DbRow>& lines);
    DatabaseHelper& helper_;
};

}  // namespace tabrune::kitchen
