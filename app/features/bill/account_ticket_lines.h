#pragma once
// The lines of the customer-account tickets (payment receipt, statement, accounts report): rows
// of cells on the printer's twelve-part grid and centred texts. A ticket is built once as a list
// of these lines; the bill printer gets their ESC/POS bytes and the account screens draw the
// same list as their on-screen preview, so the preview is exactly what prints.
//
// The shop's header and footer are the same on every account ticket and on the part-payment
// receipt.

#include <QDateTime>
#include <QString>

#include <vector>

class QByteArray;

namespace tabrune::bill {

// One cell of a ticket row: its text, its share of the twelve-part grid and its alignment.
struct TicketCell {
    QString text;
    int weight = 12;
    bool right = false;
};

// One ticket line: a row of cells, or a text centred across the paper (wrapping when long).
struct TicketLine {
    bool centred = false;
    bool bold = false;
    std::vector<TicketCell> cells;  // a row
    QString text;                   // a centred line
};

// The shop's texts on the account tickets and the part-payment receipt, each trimmed; empty when
// missing or "null"; a tax number of "0" counts as empty.
struct TicketShopInfo {
    QString name;
    QString address;
    QString phone;
    QString signOff;
    QString taxNumber;
};

// The building blocks of the account tickets. Texts that come from stored data go through the
// builder's ASCII rule where a block says so; amounts through its money rule.
namespace TicketLines {
inline constexpr int kRuleWidth = 47;
TicketLine row(std::vector<TicketCell> cells, bool bold = false);
// (label, 3) and (the value in ASCII, 9).
TicketLine label(const QString& label, const QString& value);
// (label, 8) and (the amount, 4, right).
TicketLine amount(const QString& label, double amount);
// Bold ("BALANCE DUE", 6) and (the symbol and the amount, 6, right).
TicketLine total(double amount, const QString& currencySymbol);
TicketLine center(const QString& text, bool bold = false);
// The separator: 47 dashes.
TicketLine rule();
// Eight dashes at the right edge, above a total.
TicketLine shortRule();
// The shop's name (bold), address, "Ph: " phone, "GST: " tax number, each only when set and in
// ASCII; the time; the title (bold). All centred.
std::vector<TicketLine> header(const TicketShopInfo& shop, const QString& title, const QDateTime& at);
// The separator, then the sign-off (bold, centred) when set.
std::vector<TicketLine> footer(const TicketShopInfo& shop);
// One row per line of `address` (split at line breaks, trimmed, empty pieces dropped), the first
// labelled "Address:".
std::vector<TicketLine> addressRows(const QString& address);

// Printer bytes of the lines alone (no reset, no cut).
QByteArray encodeLines(const std::vector<TicketLine>& lines);
// One whole ticket: the printer's reset, the lines, the job's footer when `jobId` is not empty,
// and the cut.
QByteArray encode(const std::vector<TicketLine>& lines, const QString& jobId);
}  // namespace TicketLines

}  // namespace tabrune::bill
