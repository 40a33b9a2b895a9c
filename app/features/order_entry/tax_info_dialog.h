#pragma once
// The tax breakdown of the open order ("Tax Breakdown"), opened from the cart's totals: the tax
// rows stored for each live line grouped by tax title (a group per title in the order titles
// first occur, each with its lines and amounts), then "Tax Totals" with each tax's sum and the
// bold "Total Tax". Voided lines count nowhere; a missing amount shows 0.00 and adds nothing; a
// row without a title is listed under "Untitled tax". It only reads.

#include "core/database/db_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::order_entry {

struct TaxGroup {
    QString title;
    QList<QPair<QString, double>> rows;  // the line's item title and the row's amount
    double total = 0.0;
};

struct TaxBreakdown {
    QList<TaxGroup> groups;
    double total = 0.0;
};

// The breakdown of tax rows ("itemTitle", "taxTitle", "taxAmount") in line order.
TaxBreakdown taxBreakdownOf(const DbRows& rows);

class TaxInfoDialog {
public:
    // Reads the order's tax rows and opens the dialog over `context` (nothing when the screen
    // went meanwhile).
    static QCoro::Task<> show(QWidget* context, QString orderId, QString currencySymbol);
    static DialogRoute* open(QWidget* context, const TaxBreakdown& breakdown, const QString& currencySymbol);
};

}  // namespace tabrune::order_entry
