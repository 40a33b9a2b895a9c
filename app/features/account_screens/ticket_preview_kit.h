#pragma once
// The on-screen copy of an account ticket: the ticket's lines drawn on a sheet of paper 330
// pixels wide in a monospace font, each row on the printer's twelve-part grid (a cell's text on
// one line, cut at its edge), centred texts wrapping. Shrunk, never enlarged, to a given width.

#include "features/bill/account_ticket_builder.h"
#include "features/bill/account_ticket_lines.h"

#include <QWidget>

#include <vector>

namespace tabrune::account_screens {

using bill::TicketCell;
using bill::TicketLine;

class TicketPaper : public QWidget {
public:
    static constexpr int kWidth = 330;

    explicit TicketPaper(std::vector<TicketLine> lines, QWidget* parent = nullptr);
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

// The account statement ticket of `summary` (one account and period) as it prints at
// `printedAt`: the same account lines, the last statement lines and the earlier-lines row.
class AccountStatementTicketPreview : public TicketPaper {
public:
    AccountStatementTicketPreview(const bill::AccountSummaryData& summary, const QDateTime& printedAt, const bill::TicketShopInfo& shop,
                                  const QString& employeeName, const QString& currencySymbol, QWidget* parent = nullptr);
};

}  // namespace tabrune::account_screens
