#pragma once
// The pieces every customer bill is made of: the header rows (restaurant, order labels), the
// item block with its column heading, the double-size total line and dot feeds. Everything
// writes through the shared ESC/POS generator and returns bytes; nothing here touches a printer.

#include "domain/entities/venue/restaurent_detail_model.h"
#include "shared/print/print_text.h"
#include "shared/print/receipt_widget.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tabrune {

// One item of a bill.
struct BotTicketItem {
    double quantity = 1;
    QString title;
    double amount = 0;  // the whole line, in currency units
    std::optional<QString> note;
    QStringList customizations;
};

}  // namespace tabrune

namespace tabrune::bill {

using kitchen::EscPosGenerator;
using records::venue::RestaurentDetailModel;

// A money amount as the bills print it: two decimals, exact ties away from zero, no symbol.
QString amountText(double amount);

namespace BotLayout {

// One full line of font A: 48 hyphens.
QString divider();

QByteArray header(const EscPosGenerator& gen, const RestaurentDetailModel& restaurant, const ReceiptWidget& receipt,
                  const QString& dateText);
// The item block and the plain sum of the items' amounts.
std::pair<QByteArray, double> items(const EscPosGenerator& gen, const std::vector<BotTicketItem>& items,
                                    bool printCustomizations);
// The rows of one item: (bold, text).
std::vector<std::pair<bool, QString>> itemLines(const BotTicketItem& item, bool printCustomizations);
QByteArray totalLine(const EscPosGenerator& gen, const QString& totalText);
QByteArray feedDots(int dots);
// Items back from their plain text lines ("2. Latte 1 4.5").
std::vector<BotTicketItem> fromLegacy(const QStringList& lines);

}  // namespace BotLayout

}  // namespace tabrune::bill
