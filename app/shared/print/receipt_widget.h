#pragma once
// The content of one printed ticket (a kitchen order ticket or a customer bill), carried
// from the ticket builders to the ESC/POS encoders and the print log as one immutable value.
// It can also draw itself as a simple on-screen preview.
//
// The structured line types belong to ticket building; the carrier only holds them, shared
// and never copied, so it names them here without their definitions.

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tabrune {

struct KotTicketItem;
struct BotTicketItem;
struct AccountChargeLine;
enum class KotPaymentStatus;

using KotTicketItems = std::shared_ptr<const std::vector<KotTicketItem>>;
using BotTicketItems = std::shared_ptr<const std::vector<BotTicketItem>>;

// The named values of a carrier; every one is optional.
struct ReceiptOptions {
    std::shared_ptr<const AccountChargeLine> accountCharge;
    double accountDiscount = 0;
    BotTicketItems botItems;
    QString captain;
    QString cashier;
    QString deliveryAddress;
    QString kotId;
    KotTicketItems kotItems;
    KotTicketItems kotOtherItems;
    std::optional<KotPaymentStatus> kotPaymentStatus;
    double orderCharge = 0;
    bool orderDeleted = false;
    QString orderType;
    QString printerName;
    double roundOff = 0;
    std::optional<double> serverTaxTotal;
    std::optional<double> surchargeTotal;
    std::optional<double> tip;
};

class ReceiptWidget {
public:
    using TaxWiseTotal = QMap<QString, double>;

    // The nineteen values every ticket supplies, in this order, then the named ones.
    ReceiptWidget(QString staffName, QString deliveryProvider, bool isDuplicate, QStringList itemLines,
                  QString orderNumber, double discount, double grandTotal, double taxTotal, QString orderTime,
                  QStringList otherItemLines, QString totalText, QString paymentMode, QString customerPhone,
                  QString printedTime, QString captureKey, QString customerName, QString tableNumber,
                  TaxWiseTotal taxWiseTotal, QString tokenNumber, ReceiptOptions options = {});

    const QString& captureKey() const { return captureKey_; }
    const QString& orderNumber() const { return orderNumber_; }
    const QString& kotId() const { return options_.kotId; }
    const QString& orderTime() const { return orderTime_; }
    const QString& printedTime() const { return printedTime_; }
    const QString& staffName() const { return staffName_; }
    const QStringList& itemLines() const { return itemLines_; }
    const QStringList& otherItemLines() const { return otherItemLines_; }
    // The lists as given (null when none were).
    const KotTicketItems& kotItems() const { return options_.kotItems; }
    const KotTicketItems& kotOtherItems() const { return options_.kotOtherItems; }
    const BotTicketItems& botItems() const { return options_.botItems; }
    bool hasKotItems() const { return options_.kotItems && !options_.kotItems->empty(); }
    bool hasKotOtherItems() const { return options_.kotOtherItems && !options_.kotOtherItems->empty(); }
    bool hasBotItems() const { return options_.botItems && !options_.botItems->empty(); }
    const std::optional<KotPaymentStatus>& kotPaymentStatus() const { return options_.kotPaymentStatus; }
    const QString& tableNumber() const { return tableNumber_; }
    const QString& totalText() const { return totalText_; }
    const QString& customerName() const { return customerName_; }
    const QString& customerPhone() const { return customerPhone_; }
    double grandTotal() const { return grandTotal_; }
    double discount() const { return discount_; }
    const std::optional<double>& tip() const { return options_.tip; }
    const TaxWiseTotal& taxWiseTotal() const { return taxWiseTotal_; }
    double taxTotal() const { return taxTotal_; }
    const std::optional<double>& surchargeTotal() const { return options_.surchargeTotal; }
    const QString& paymentMode() const { return paymentMode_; }
    bool isDuplicate() const { return isDuplicate_; }
    bool orderDeleted() const { return options_.orderDeleted; }
    const QString& orderType() const { return options_.orderType; }
    const QString& tokenNumber() const { return tokenNumber_; }
    const QString& printerName() const { return options_.printerName; }
    const QString& deliveryProvider() const { return deliveryProvider_; }
    const QString& captain() const { return options_.captain; }
    const QString& cashier() const { return options_.cashier; }
    const AccountChargeLine* accountCharge() const { return options_.accountCharge.get(); }
    double accountDiscount() const { return options_.accountDiscount; }
    const std::optional<double>& serverTaxTotal() const { return options_.serverTaxTotal; }
    double roundOff() const { return options_.roundOff; }
    double orderCharge() const { return options_.orderCharge; }
    const QString& deliveryAddress() const { return options_.deliveryAddress; }

    // What the tickets print in their common rows.
    // "DINE-IN", "TAKE AWAY", "DELIVERY", another type upper-cased, "" for none.
    QString orderTypeLabel() const;
    // The non-empty ones of the name and the telephone number (trimmed) joined by " | ".
    QString customerLine() const;
    // The tenders used, "N/A" when none.
    QString paymentModeLabel() const;

    // The preview: a heading, "TakeAway", the order number and times, "-- Item Details --"
    // and the item lines. The widget's object name is the capture key.
    QWidget* build() const;

    static constexpr const char* kPreviewHeading = "Kelvor Sample Kitchen";

private:
    QString staffName_;
    QString deliveryProvider_;
    bool isDuplicate_;
    QStringList itemLines_;
    QString orderNumber_;
    double discount_;
    double grandTotal_;
    double taxTotal_;
    QString orderTime_;
    QStringList otherItemLines_;
    QString totalText_;
    QString paymentMode_;
    QString customerPhone_;
    QString printedTime_;
    QString captureKey_;
    QString customerName_;
    QString tableNumber_;
    TaxWiseTotal taxWiseTotal_;
    QString tokenNumber_;
    ReceiptOptions options_;
};

}  // namespace tabrune
