#pragma once
// The state of settling one order: the chosen section, the keypad entry, the amount still due,
// the payment summary and the change to hand back, the card flow's state, and the settlement
// services that work on it (remaining amount, payment record, tender dispatch, order settlement),
// created on first use and living as long as the state. The payment screen's controller is this
// state (features/payment/payment_controller.h); the settlement services receive it when built.

#include "core/database/db_result.h"
#include "core/database/db_value.h"
#include "core/reactive/observable.h"
#include "domain/entities/payment/card_details_model.h"
#include "domain/entities/payment/payment_check_result.h"
#include "domain/entities/payment/val_pay_model.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/cart/cart_line.h"
#include "features/card_terminal/payment_gateway_service.h"
#include "features/settlement/order_upload.h"
#include "features/settlement/bill_print_port.h"
#include "features/settlement/coupon_card.h"
#include "features/settlement/interrupted_cards.h"
#include "features/settlement/notice.h"
#include "features/settlement/payment_summary.h"
#include "features/settlement/post_settlement_navigator.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tabrune::accounts {
class VoucherController;
}
namespace tabrune {
class MenuListController;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::settlement {
class RemainingAmountService;
class PaymentCartTotalsService;
class PaymentRecordService;
class PaymentDispatchService;
class OrderSettlementService;
class DiscountController;
class PaymentReceiptBuilder;
}  // namespace tabrune::settlement

namespace tabrune::payment {

// Sections of the payment screen; the number is the section's position.
enum Section { split = 0, items = 1, partial = 2, remainder = 3, discount = 4, coupon = 5, advance = 6 };

class PaymentState {
public:
    // `terminals`: the till's card terminal clients. `billPrint`: the bill printer and cash
    // drawer (null: a till without; a bill is then not printed). `notice`: how the staff are
    // told (a toast). `cart`: the cart and menu controller of the running start (the open order
    // and the store's settings; the payment state outlives a start, so it asks each time).
    // `printQueue`: the start's print queue, which takes the part-payment receipts and shows the
    // order's kitchen-ticket log (null: a till without; no receipt is printed). `quickOrderMenu`:
    // the start's way to a fresh quick order over the home screen after a sale, for a store
    // that leads there (empty: the home screen alone).
    PaymentState(card_terminal::TerminalClients terminals, std::shared_ptr<BillPrintPort> billPrint,
                 settlement::Notice notice = settlement::Notice(), std::function<MenuListController*()> cart = {},
                 kitchen::PrintQueueManager* printQueue = nullptr, settlement::QuickOrderMenu quickOrderMenu = {});
    ~PaymentState();
    PaymentState(const PaymentState&) = delete;
    PaymentState& operator=(const PaymentState&) = delete;

    // Section, keypad and amounts.
    Observable<int> paymentIndex{Section::remainder};
    QString calcInput;
    bool calcHasPoint = false;
    Observable<double> calcAmount{0.0};
    Observable<double> calcDisplayAmount{0.0};
    Observable<double> remainingAmount{0.0};
    double baseRemainingAmount = 0.0;
    Observable<qint64> roundOffCents{0};
    Observable<double> changeDue{0.0};
    Observable<double> tipAmount{0.0};
    Observable<double> couponDiscountAmount{0.0};
    Observable<settlement::PaymentSummary> paymentSummary;
    Observable<bool> hasPayment{false};
    Observable<bool> isPayTapRunning{false};
    Observable<QString> displayOrderNumber;
    Observable<QString> displaySerialNumber;
    // The order the open payment screen settles (empty when none).
    Observable<QString> orderId;
    // The answer of a payment-link request; held empty, no payment link is requested yet.
    Observable<records::payment::ValPayModel> valPayModel;

    // Equal split: the shares still to pay, which of them are ticked (share i + 1 is tick i), and
    // the basis frozen when the first share is paid (0 shares: not frozen). Every share but the
    // last is the basis in whole minor units over its share count; the last takes the rest.
    static constexpr int kMaxSplitShares = 100;
    Observable<int> splitSharesLeft{1};
    Observable<int> splitSelectedCount{1};
    Observable<QList<bool>> splitShareChecks{QList<bool>(kMaxSplitShares, false)};
    double splitBaseAmount = 0.0;
    int splitBaseShares = 0;
    Observable<double> splitShareAmount{0.0};

    int splitChipCount() const;
    qint64 splitPerShareCents() const;
    double splitChipAmount(int index) const;
    double splitSelectedTotal() const;
    double splitTenderPerRecord() const;
    void selectAmount();
    // Flips share `index` unless it is the only one ticked.
    void toggleSplitShare(int index);
    void lockSplitBasisIfNeeded();
    void unlockSplitBasis();
    bool isSplitBasisLocked() const { return splitBaseShares > 0; }
    // Stores the share count on the order (the shares left plus those paid; 0 when no split runs).
    QCoro::Task<> persistSplitCount(QString orderId);
    // The shares left of a split of which a share is already paid, from the stored count.
    QCoro::Task<> restoreSplitCount(QString orderId);

    // Paying by lines: the order's lines, the ticked ones with the units to pay now, and the
    // units already paid (from the order's Item settlements; a line listed without units is paid
    // whole).
    Observable<RowMaps> paymentCartList;
    Observable<QStringList> checkedItemIds;
    Observable<QMap<QString, int>> selectedUnits;
    Observable<RowMaps> selectedItems;
    Observable<QMap<QString, int>> paidUnits;
    Observable<QStringList> paidItemIds;
    QStringList settledItemIds;
    Observable<double> selectedTaxAmount{0.0};
    Observable<double> selectedSurchargeAmount{0.0};

    int lineQuantity(const QString& localItemId) const;
    int paidUnitsOf(const QString& localItemId) const;
    int unpaidUnitsOf(const QString& localItemId) const;
    int selectedUnitsOf(const QString& localItemId) const;
    double selectedShareOf(const QVariantMap& line, double amount) const;
    QMap<QString, int> itemWiseTenderQuantities(const QStringList& localItemIds) const;
    QCoro::Task<> toggleItemChecked(QString localItemId, QString unitsKey);
    QCoro::Task<> setSelectedItemUnits(QString localItemId, int units);
    QCoro::Task<> markItemUnitsPaid(QMap<QString, int> units);
    QCoro::Task<DbStatus> loadPaidItemIds(QString orderId);
    // The paid units again after a merge brought payments made elsewhere; the ticked lines stay
    // ticked unless one of them no longer has the units ticked unpaid, when the whole selection
    // is dropped (true).
    QCoro::Task<bool> refreshPaidItemIdsFromOtherTill(QString orderId);
    static inline const QString kItemsPaidElsewhereMessage = QStringLiteral("Some selected items were paid on another till");
    void syncSelectedItemsFromChecked();
    double getSelectedItemDiscount() const;
    // The selected units' price, and their share of their lines' tax and surcharge (a run
    // overtaken by a later one does not publish): `cartTotals()`.
    double getItemTotalCartAmount() const;
    QCoro::Task<> recomputeSelectedTaxAndSurcharge();
    // The Items section's total: the selected units' price, tax and surcharge less their discount.
    double selectedItemsTotal() const;
    // Reloads `paymentCartList` with the order's lines.
    QCoro::Task<DbStatus> loadPaymentCart(QString orderId);

    // Whether the order holds a paid settlement, and the section of the first paid row that
    // names one; none without rows.
    QCoro::Task<std::optional<records::payment::PaymentCheckResult>> isSomeAmountPaid(QString orderId);
    // The back office's id of the order, as stored ("orderId1"); none when the order has none
    // yet or is not stored.
    QCoro::Task<DbResult<std::optional<QString>>> getOrderId1(QString orderId);

    // The order's discount: a coupon or a flat amount (`couponDiscountAmount` above), the
    // coupon cards of the coupon panel, and the complimentary heads and the chosen one.
    Observable<QString> couponCodeUuid;
    Observable<QString> couponTitle;
    QString couponCode;
    QString discountType;
    double discountValue = 0.0;
    std::optional<DbRow> appliedCoupon;  // none: no coupon; an empty row after the screen's reset
    Observable<bool> discountApplied{false};
    Observable<QString> discountPreset;  // the chosen quick percentage ("10%"), empty for none
    Observable<QList<settlement::CouponCard>> couponCards;
    DbRows availableCoupons;
    Observable<DbRows> complementaryHeads;
    Observable<QString> selectedComplementaryHead;

    // Accounts and other tenders.
    Observable<bool> accountMode{false};
    std::optional<double> confirmedAdvance;
    Observable<QString> accountRemark;
    // The "Other" tender: the names of the store's payment types and the one chosen (the
    // settlement and the account payment record it).
    Observable<QStringList> paymentLabels;
    std::optional<QString> selectedPaymentLabel;
    // Reads the payment types' names; keeps the chosen one when still listed, else the first.
    QCoro::Task<> loadPaymentLabels();

    // The till's card terminals as the session lists them: by gateway name in the stored order,
    // the gateway in use (the first of the list once read) and its first terminal. Read when a
    // payment screen opens and when a refund starts (`getCardIdList`); a card payment needs
    // exactly one terminal of the gateway in use.
    using CardDevices = std::vector<std::pair<QString, std::vector<records::payment::DeviceItem>>>;
    Observable<CardDevices> cardDevices;
    Observable<QString> paymentGateway{QStringLiteral("Adyen")};
    Observable<std::optional<records::payment::DeviceItem>> selectedDevice;
    // Empties `cardDevices` and reads them from the session's device text; a blank text leaves
    // the gateway and the terminal as they were.
    void getCardIdList();
    // The terminals listed for the gateway in use (read first when none are listed yet).
    std::vector<records::payment::DeviceItem> paymentGatewayDevices();

    // Every line of the order already went to the kitchen (each carries a punch time that is not
    // blank and not "0"), so the KOT button reprints; no lines: false.
    Observable<bool> isReprintKot{false};
    void getReprintKotStatus(const RowMaps& lines);

    // Card payments: the state the terminal clients share with the payment screen (settings of
    // the chosen terminal, the transaction's ids, the terminal's answers), and the front that
    // reaches the Windcave and Adyen clients with it.
    card_terminal::CardFlowState card;
    card_terminal::PaymentGatewayService gateway;

    // The bill printer and cash drawer, given when the state is built.
    const std::shared_ptr<BillPrintPort> billPrint;
    // The order upload the settlement hands paid and closed orders to (set by the entry with the
    // payment's other collaborators; empty: nothing is handed on).
    settlement::OrderUpload orderUpload;
    // Asked before a tender that is not a card approval: an interrupted card payment of the
    // order is settled first (set by the entry with the payment recovery; empty: never asked).
    settlement::InterruptedCardCheck interruptedCards;
    // Each payment screen's own kitchen-display finder: started as the screen opens, it scans the
    // LAN for the restaurant's displays and runs to its end on its own; the screen holds the
    // handle until it closes (set by the entry; empty: the screens scan nothing).
    std::function<std::shared_ptr<void>()> startDisplayScan;
    // Opens the navigation drawer over a payment screen (set by the entry; empty: the screens
    // have no drawer).
    std::function<void(QWidget*)> openDrawer;
    // How the settlement and the payment screens tell the staff something.
    const settlement::Notice notice;
    // The print queue, given when the state is built (null: none).
    kitchen::PrintQueueManager* const printQueue;
    // The way to a fresh quick order after a sale, given when the state is built (empty: none).
    const settlement::QuickOrderMenu quickOrderMenu;

    // Keypad: 0 to 9 a digit, -1 the point. At most one point and two decimals.
    void calculations(int key);
    void clearKeypad();
    bool isConfirmedAdvance(double amount) const;
    // Resets the per-screen state when a payment screen opens: the sections, the split and the
    // item selection, the keypad, the discount and the card's surcharge (no database work, and,
    // whatever its name says, no log).
    void insertOrderLogs(bool isAccountPayment);

    settlement::RemainingAmountService& remaining();
    settlement::PaymentCartTotalsService& cartTotals() const;
    // The amount due and the summary under the controller's own names (`remaining()`):
    // `getRemainingAmount` stamps the stored discount unless told not to; `getRemainingAmount1`
    // empties the keypad text and applies the keypad amount as a flat discount;
    // `getRemainingAmount2` takes the discount the state holds off as well.
    QCoro::Task<bool> getRemainingAmount(QString orderId, bool stampDiscountToObs = true);
    QCoro::Task<bool> getRemainingAmount1(QString orderId);
    QCoro::Task<bool> getRemainingAmount2(QString orderId);
    QCoro::Task<> refreshPaymentSummary(QString orderId);
    settlement::PaymentRecordService& paymentRecord();
    settlement::PaymentDispatchService& dispatch();
    settlement::OrderSettlementService& settlement();
    settlement::DiscountController& discounts();
    // The part-payment receipts of this payment state, on the till's database and print queue: its
    // "busy" flag keeps the tender's own receipt and the summary's print button from preparing two
    // at once. Null without a print queue.
    settlement::PaymentReceiptBuilder* receipts();
    // The customer accounts of the till: the list, the account chosen for a payment and the
    // charge's footer figures, shared with the accounts screens, the account sync and the LAN.
    accounts::VoucherController& accounts();

    // The store's cart values the payment works with, read from the running start's cart (with
    // none: 100 minor units and no symbol).
    int subdivision() const { return subdivisionOf(cart()); }
    QString currencySymbol() const { return currencySymbolOf(cart()); }
    // The currency symbol directly followed by the amount with two decimals.
    QString moneyText(double amount) const { return moneyTextOf(cart(), amount); }
    // The same values of `cart` (none: 100 minor units and no symbol), for the workers that hold
    // the cart's source without a payment state.
    static int subdivisionOf(const MenuListController* cart);
    static QString currencySymbolOf(const MenuListController* cart);
    static QString moneyTextOf(const MenuListController* cart, double amount);

    // The running start's cart (null: none was given, or the start has none yet).
    MenuListController* cart() const { return cart_ ? cart_() : nullptr; }

private:
    settlement::OrderUpload uploadThroughMember();
    void updateKeypadAmounts();

    std::unique_ptr<settlement::RemainingAmountService> remaining_;
    mutable std::unique_ptr<settlement::PaymentCartTotalsService> cartTotals_;
    std::unique_ptr<settlement::PaymentRecordService> record_;
    std::unique_ptr<settlement::PaymentDispatchService> dispatch_;
    std::unique_ptr<settlement::OrderSettlementService> settlement_;
    std::unique_ptr<settlement::DiscountController> discounts_;
    std::unique_ptr<settlement::PaymentReceiptBuilder> receipts_;
    std::unique_ptr<accounts::VoucherController> accounts_;
    std::function<MenuListController*()> cart_;
    std::optional<QVariantMap> cartLine(const QString& localItemId) const;
    void recomputePaidItemIds();
    // Reads the paid units of the order's Item settlements into `paidUnits` and `paidItemIds`.
    QCoro::Task<DbStatus> readPaidItemUnits(QString orderId);
};

}  // namespace tabrune::payment
