#pragma once
// The order history screen: a top bar with the Orders and Transactions tabs, a search box and three
// filters shared by both tabs, the list of orders (or of their payments) in a local ("Offline")
// and a server ("Online") section, and beside it (below it on a phone) the selected order's
// lines, totals and actions: reprint the bill and, where the store sends bills, send it to the
// customer. No customer detail is written to any log from here.

#include "features/history/history_controller.h"
#include "features/history/history_refund.h"
#include "features/kitchen_ticket/cart_source.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tabrune {
class ClockTimer;
}

namespace tabrune::refund {
class RefundService;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::history {

// A face the history sets its texts in: a pixel size (0: the application's own size) and a weight.
struct HistoryTextFace {
    int pixels = 0;
    int weight = 400;
    bool operator==(const HistoryTextFace&) const = default;
};

// Every face the history's first page sets text in: its bars, the rows and the selected order's
// detail.
const std::vector<HistoryTextFace>& historyTextFaces();

// Sets every character the history's texts use in each of its faces, into an image nobody sees,
// one face per turn of the event loop from the next, and keeps those fonts open for the life of
// the process. The toolkit rasterises a glyph the first time it is drawn in a face (and at a
// quarter pixel), and the history is the first screen to draw most of these, so its first open
// would pay for them between the tap and its frame. The start runs this once its first screen is
// shown; a second call does nothing.
void drawHistoryTextsAhead();
// Whether every face has been set.
bool historyTextsDrawn();

struct HistoryScreenServices {
    HistoryServices data;
    // Opens the navigation drawer over the screen.
    std::function<void(QWidget*)> openDrawer;
    // Reprints the bill of the order `orderId` whose detail is `order` (with its settlement label
    // and the tax breakdown of the lines the till stores of it); the text staff are told. Empty:
    // printing is not offered.
    std::function<QCoro::Task<QString>(OrderDetailModel order, QString orderId, QString paymentMode, bill::TaxDetails taxes)>
        printBill;
    // Gives a payment back (the refund dialog hands it the chosen payment); none: no refunds here.
    refund::RefundService* refunds = nullptr;
    // Whether the signed-in employee holds the refund right; asked each time the action bar is
    // built and again before a refund starts. None: nobody does.
    std::function<bool()> employeeMayRefund;
    // The start's print queue: the kitchen tickets printed again. None: "Print KOT" tells staff
    // printing is not available.
    kitchen::PrintQueueManager* printQueue = nullptr;
    // The running start's cart, whose settings the kitchen tickets printed again carry.
    kitchen::CartSource cart;
};

// Reprints the bill of a past order with the history's print action; nothing of the open cart
// or the payment screen reaches it. An order this till stores prints from its stored rows; one
// it does not (taken on another till, or at the back office) from the back office's copy
// `order`. The text staff are told.
QCoro::Task<QString> reprintHistoryBill(kitchen::PrintQueueManager& queue, OrderDetailModel order, QString orderId,
                                        QString paymentMode, bill::TaxDetails taxes = {});

class HistoryScreen : public QWidget {
    Q_OBJECT
public:
    // Rows of each section built at first, and added by each "Load More".
    static constexpr int kRowsPerPage = 30;

    // An empty list shows the loading animation until this long after a load, then "No Live
    // order found" (at once when the back office cannot be read).
    static constexpr qint64 kEmptyAfterMs = 8'000;

    explicit HistoryScreen(HistoryScreenServices services, QWidget* parent = nullptr);
    ~HistoryScreen() override;

    HistoryController& controller() { return controller_; }
    // Loads the lists (the screen does so once when first shown).
    QCoro::Task<> reload();
    // Opens the send-bill panel for `orderId`.
    void openSendBill(const QString& orderId);
    // The prefill of the send-bill panel from an order's customer detail.
    struct SendBillPrefill {
        QString email;
        QString mobile;  // digits only, at most 15
        bool byEmail = true;
    };
    static SendBillPrefill prefillOf(const OrderDetailModel& detail);
    // The request body of the send-bill panel: {"isdCode", "mobile", "email"}.
    static nlohmann::ordered_json sendBillBody(bool byEmail, const QString& isdCode, const QString& mobile,
                                               const QString& email);
    // What "Ok" of the send-bill panel refuses, or empty.
    static QCoro::Task<QString> sendBillInputError(bool byEmail, QString mobile, QString email);
    // Whether the selected order's action bar offers "Refund" now.
    bool canShowRefundButton() const;
    // Opens the refund dialog of the selected order; null (and a toast) when there is nothing to
    // refund.
    RefundDialog* showRefundDialog();

    // The rows of a page below the first screenful are built at the latest this long after the
    // rows above them (sooner: once the frame showing those is painted).
    static constexpr int kLaterRowsAtLatestMs = 100;
    // A first open paints nothing until the first page and the selected order's detail are in, at
    // the latest this long after the screen shows (then its loading texts): its first frame shows
    // them, instead of a frame of loading texts the next frames paint over.
    static constexpr qint64 kFirstFrameHoldMs = 150;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTopBar(QVBoxLayout* root);
    // A pull of the list: loads the lists again, not awaited.
    void handleRefresh();
    QWidget* buildSearchRow();
    void rebuildList();
    // A section's title: "<title> (<count>)"; the title alone while the count is being read.
    QString sectionTitle(const QString& title, bool offline, size_t listed) const;
    // Shows a new selection on the order rows without building the list again.
    void showSelection();
    // The order rows of the page below the first screenful, built once the detail shows.
    void scheduleLaterRows();
    void addLaterRows();
    void rebuildDetail();
    QFrame* buildDetailTotals(const HistoryStore& store, const OrderDetailModel& d) const;
    QHBoxLayout* buildDetailActions();
    // The first frame is held no longer: the screen paints what it holds.
    void endFirstFrameHold();
    void placePanes();
    QWidget* orderRow(const Datum& entry, bool offline);
    QWidget* transactionRow(const Datum& entry, const BillSettlementModel* settlement, bool offline);
    QCoro::Task<> printSelectedBill();
    // Print KOT: the selected order's kitchen tickets again, by the batches it was sent to the
    // kitchen in ("RePrint KOT"); all its lines at once when none has a punch time.
    QCoro::Task<> printSelectedKot();
    // "Ok" of the send-bill panel: the entry checked (the e-mail's domain awaited), then sent.
    QCoro::Task<> checkAndSendBill(QString orderId, bool byEmail, QString isdCode, QString mobile, QString email);
    QCoro::Task<> sendBillNow(QString orderId, nlohmann::ordered_json body);
    // The calling codes the till stores, the first of them the send-bill panel's choice.
    QCoro::Task<> loadCountryCodes();
    QCoro::Task<> runRefund(QPointer<RefundDialog> dialog, int paymentIndex, QString reason);

    HistoryScreenServices services_;
    HistoryController controller_;
    bool loaded_ = false;
    bool refreshing_ = false;
    std::unique_ptr<ClockTimer> emptyTimer_;
    bool holdingFirstFrame_ = false;
    std::unique_ptr<ClockTimer> firstFrameTimer_;
    QString shownSelection_;  // the selected order as the list shows it
    struct LaterRows {
        int layoutIndex = 0;         // where the section's later rows go in the list
        bool offline = false;
        std::vector<int> positions;  // their entries in the section's list
    };
    std::vector<LaterRows> laterRows_;
    bool laterRowsAfterPaint_ = false;
    quint64 listGeneration_ = 0;
    // The four sections (Orders offline and online, Transactions offline and online) folded away.
    std::array<bool, 4> folded_{};
    int shownOffline_ = kRowsPerPage;
    int shownOnline_ = kRowsPerPage;

    QPushButton* ordersTab_ = nullptr;
    QPushButton* transactionsTab_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* orderType_ = nullptr;
    QComboBox* appType_ = nullptr;
    QCheckBox* thirdParty_ = nullptr;
    QWidget* listPart_ = nullptr;
    QWidget* listBody_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QVBoxLayout* listHeaderSlot_ = nullptr;
    QScrollArea* listScroll_ = nullptr;
    QPointer<QWidget> listHeader_;  // the Orders tab's header bar over the rows
    QPointer<QWidget> transactionHeader_;  // the Transactions tab's
    bool transactionHeaderForPhone_ = false;
    struct SectionHead {
        QPointer<QLabel> label;
        QString title;
        size_t listed = 0;
    };
    SectionHead offlineHead_;  // the till's own orders' section title, as last built
    bool headerForPhone_ = false;
    QWidget* detailPane_ = nullptr;
    QVBoxLayout* detailLayout_ = nullptr;
    QWidget* panes_ = nullptr;
    QFrame* sendPanel_ = nullptr;
    QStringList isdCodes_;                                  // the till's stored calling codes
    QString selectedCountryCode_ = QStringLiteral("+64");  // the send-bill panel's calling code
};

}  // namespace tabrune::history
