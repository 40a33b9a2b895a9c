#pragma once
// The ticket preview kit: the on-screen copy of an account ticket, the ticket's lines drawn on a
// sheet of paper 330 pixels wide in a monospace font, each row on the printer's twelve-part grid
// (a cell's text on one line, cut at its edge), centred texts wrapping. Shrunk, never enlarged,
// to a given width. The lines are made of the blocks the printed tickets are built from
// (bill::TicketLines: row, label, amount, total, center, rule, shortRule, header, footer), so a
// preview is its ticket line for line.

#include "features/bill/account_ticket_builder.h"
#include "features/bill/account_ticket_lines.h"

#include <QWidget>

#include <vector>

namespace tabrune::account_screens {

using bill::TicketCell;
using bill::TicketLine;

class TicketPreviewKit : public QWidget {
public:
    static constexpr int kWidth = 330;

    explicit TicketPreviewKit(std::vector<TicketLine> lines, QWidget* parent = nullptr);
    // Shrinks the sheet to fit `width` (never above its own width).
    void fitWidth(int width);
    const std::vector<TicketLine>& lines() const { return lines_; }
    // The texts of the sheet, one line each (cells joined by " | "), for tests.
    QStringList texts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int naturalHeight() const;
    std::vector<TicketLine> lines_;
    double scale_ = 1.0;
};

// The accounts report ticket of `data` (the accounts and totals chosen for printing) as it
// prints at `printedAt`.
class AccountsReportTicketPreview : public TicketPreviewKit {
public:
    AccountsReportTicketPreview(const data::AccountsSummaryData& data, const QDateTime& printedAt, const bill::TicketShopInfo& shop,
                                const QString& employeeName, const QString& currencySymbol, QWidget* parent = nullptr);
};

// The account statement ticket of `summary` (one account and period) as it prints at
// `printedAt`: the same account lines, the last statement lines and the earlier-lines row.
class AccountStatementTicketPreview : public TicketPreviewKit {
public:
    AccountStatementTicketPreview(const bill::AccountSummaryData& summary, const QDateTime& printedAt, const bill::TicketShopInfo& shop,
                                  const QString& employeeName, const QString& currencySymbol, QWidget* parent = nullptr);
};

}  // namespace tabrune::account_screens
