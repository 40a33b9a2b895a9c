#pragma once
// A readable picture of the master-data tables (and of the orders a customer sync may move), to
// compare two states of a till's database by.

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <gtest/gtest.h>

namespace tabrune::test {

// Every row of those tables in rowid order, each value with its storage class: equal pictures
// mean byte-identical data.
inline QString masterDataPicture(DatabaseHelper& helper)
{
    QStringList lines;
    for (const char* table : {db::couponTable::table, db::CustomerDetails::table, db::CustomerAddress::table,
                              db::PaymentTypeTable::table, db::SurchargeTable::table, db::dietaryTable::table,
                              db::complementaryHead::table, db::PrinterTable::table, db::MenuStructure::table,
                              db::menuUpdateTimestamp::table, db::OrderTable::table}) {
        auto rows = QCoro::waitFor(helper.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))));
        EXPECT_TRUE(rows.ok()) << rows.error().message.toStdString();
        if (!rows.ok())
            continue;
        for (const DbRow& row : *rows) {
            QStringList cells;
            for (const auto& [column, value] : row.cells())
                cells << column + QLatin1Char('=') + QString::number(static_cast<int>(value.type())) + QLatin1Char(':') +
                             value.toString();
            lines << QLatin1String(table) + QStringLiteral(": ") + cells.join(QLatin1Char(','));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tabrune::test
