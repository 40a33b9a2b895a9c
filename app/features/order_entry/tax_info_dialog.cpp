/*
 * Reads an order's stored tax rows, sums them in memory and shows the result in a dialog. Control
 * runs from show, which awaits the read, through taxBreakdownOf, which does the grouping without
 * touching widgets or the database, to open, which builds the widgets synchronously. The helpers
 * in the unnamed namespace give rows, headings and dividers one look. Amounts stay unrounded
 * doubles until taxAmountText turns them into text, so the rows as shown need not add up exactly
 * to the total as shown.
 */
#include "features/order_entry/tax_info_dialog.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "data/repositories/cart_line_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tabrune::order_entry {

namespace {

// A NaN or infinite amount is shown as zero, which also covers a breakdown handed straight to
// open.
QString taxAmountText(const QString& currency, double amount)
{
    return currency + money::fixed(std::isfinite(amount) ? amount : 0.0, 2, money::Rounding::decimal);
}

QWidget* taxAmountRow(const QString& left, const QString& right, QWidget* parent, bool bold, int maxLeft)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 3, 8, 3);
    auto* name = new QLabel(row);
    QFont f = name->font();
    f.setPixelSize(15);
    f.setBold(bold);
    name->setFont(f);
    // The title is cut once, to a pixel width given by the caller and measured in the row's own
    // font, so the font must be set up first. At least 60 pixels are kept, and the tooltip holds
    // the full title.
    name->setText(QFontMetrics(f).elidedText(left, Qt::ElideRight, std::max(60, maxLeft)));
    name->setToolTip(left);
    name->setObjectName(QStringLiteral("taxRowTitle"));
    auto* value = new QLabel(right, row);
    value->setFont(f);
    value->setObjectName(QStringLiteral("taxRowAmount"));
    h->addWidget(name, 1);
    h->addWidget(value);
    return row;
}

QFrame* taxDivider(QWidget* parent, int thickness)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(thickness);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(thickness > 1 ? QStringLiteral("#616161") : QStringLiteral("#BDBDBD")));
    return line;
}

QLabel* taxHeadingLabel(const QString& s, QWidget* parent)
{
    auto* l = new QLabel(s, parent);
    l->setObjectName(QStringLiteral("taxHeading"));
    l->setStyleSheet(QStringLiteral("background: #EEEEEE; font-weight: bold; font-size: 15px; padding: 6px 8px;"));
    return l;
}

}  // namespace

// Rows "GST" 2.50, "VAT" 1.00 and "GST " 0.50 give GST 3.00, then VAT 1.00, and a total of 4.00:
// titles are trimmed before they are compared, but case still counts.
TaxBreakdown taxBreakdownOf(const DbRows& rows)
{
    TaxBreakdown out;
    for (const DbRow& row : rows) {
        QString title = row.value(QStringLiteral("taxTitle")).toString().trimmed();
        if (title.isEmpty())
            title = QStringLiteral("Untitled tax");
        bool ok = false;
        // A null or unreadable value fails the parse and becomes 0.0; its row is still listed.
        double amount = row.value(QStringLiteral("taxAmount")).toString().toDouble(&ok);
        if (!ok || !std::isfinite(amount))
            amount = 0.0;
        auto group = std::find_if(out.groups.begin(), out.groups.end(), [&](const TaxGroup& g) { return g.title == title; });
        if (group == out.groups.end()) {
            out.groups.append(TaxGroup{title, {}, 0.0});
            // Appending may move the list's storage, so the iterator is taken afresh from the new
            // end.
            group = out.groups.end() - 1;
        }
        group->rows.append({row.value(QStringLiteral("itemTitle")).toString(), amount});
        group->total += amount;
    }
    for (const TaxGroup& g : out.groups)
        out.total += g.total;
    return out;
}

QCoro::Task<> TaxInfoDialog::show(QWidget* context, QString orderId, QString currencySymbol)
{
    // The widget can be destroyed while the coroutine is suspended; the QPointer then turns null,
    // where a raw pointer would dangle.
    QPointer<QWidget> screen(context);
    DbRows rows;
    // An empty order id skips the read and opens a dialog with no groups and a zero total.
    if (!orderId.isEmpty()) {
        data::CartLineRepository repository(DatabaseHelper::instance());
        auto reading = repository.lineTaxRows(orderId);
        auto read = co_await std::move(reading);
        if (!read) {
            // A failed read is reported and ends here, so it can't pass for an order without
            // taxes.
            AppErrors::report(read.error().message, {}, QStringLiteral("TaxInfoDialog.show"), ErrorSeverity::recoverable, true);
            co_return;
        }
        rows = std::move(*read);
    }
    if (!screen)
        co_return;  // the screen went while the rows were read: no dialog
    open(screen, taxBreakdownOf(rows), currencySymbol);
}

DialogRoute* TaxInfoDialog::open(QWidget* context, const TaxBreakdown& breakdown, const QString& currencySymbol)
{
    const QSize screen = Dimen::screenOf(context);
    // Takes 40% of the screen but at least 340, capped by the screen less 32. A 1280 wide screen
    // gives min(1248, 512) = 512; a 360 wide one gives min(328, 340) = 328.
    const int width = std::min(std::max(300, screen.width() - 32), std::max(340, int(screen.width() * 0.40)));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("taxInfoBody"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // Keeps 150 pixels of the width for the amount and the margins; at width 512 a title gets 362.
    const int leftRoom = width - 150;
    for (const TaxGroup& group : breakdown.groups) {
        v->addWidget(taxHeadingLabel(group.title, body));
        for (const auto& [item, amount] : group.rows)
            v->addWidget(taxAmountRow(item, taxAmountText(currencySymbol, amount), body, false, leftRoom));
    }
    v->addSpacing(6);
    v->addWidget(taxDivider(body, 1));
    auto* totalsHeading = new QLabel(QStringLiteral("Tax Totals"), body);
    totalsHeading->setObjectName(QStringLiteral("taxTotalsHeading"));
    totalsHeading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; padding: 6px 8px;"));
    v->addWidget(totalsHeading);
    for (const TaxGroup& group : breakdown.groups)
        v->addWidget(taxAmountRow(group.title, taxAmountText(currencySymbol, group.total), body, false, leftRoom));
    v->addWidget(taxDivider(body, 2));
    QWidget* total = taxAmountRow(QStringLiteral("Total Tax"), taxAmountText(currencySymbol, breakdown.total), body, true, leftRoom);
    total->setObjectName(QStringLiteral("taxTotalRow"));
    v->addWidget(total);
    AppDialogOptions options;
    // Equal minimum and maximum pin the width that the titles were cut for.
    options.minWidth = width;
    options.maxWidth = width;
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Ok"), true)};
    return AppDialog::open(body, context, QStringLiteral("Tax Breakdown"), options);
}

}  // namespace tabrune::order_entry
