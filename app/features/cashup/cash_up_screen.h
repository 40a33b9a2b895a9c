#pragma once
// The Cash Up screen: the till's trading days. The left card shows the open day (its opening
// time, float and cash taken) with "Day Opening" or "Day Closing"; beside it the restaurant's
// forced cash-up times; the list shows the employee's days with a print action on every row.
// Figures come from the back office when the till may use it, else from the till's own rows.
//
// The closing wizard (ClosingScreen) counts the drawer note by note and sets, for cash, cards
// and each settlement mode, what the till recorded beside what was counted. "Confirm" closes
// the day with the back office, or, when it cannot be reached, on the till for a later upload;
// the wizard stays open until one of the two has taken the closing, so no count is lost.

#include "domain/entities/cashup/cash_up_list_model.h"
#include "features/bill/bill_ticket_builder.h"
#include "features/cashup/cash_up_totals.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QMouseEvent;
class QResizeEvent;
class QScrollArea;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace tabrune {
class ClockTimer;
class DialogRoute;
}

namespace tabrune::cashup {

class CashUpController;
class DayAutoCycleService;
class DayStateService;

// The figures of a listed (closed) day as the closing wizard reads them: its sales as recorded,
// its settlement modes in whole minor units (amount × subdivision, halves away from zero).
records::cashup::CashUpModel dayForCorrection(const records::cashup::CashUpListModel& day, std::optional<int> subdivision);
class ClosingScreen;

// The closed day a closing prints when the closing could not hand its day back: among the
// listed closed days, the one opened at `openedAt` (when it is 1 or more), else the one closed
// last within the 300 seconds before `nowMs`; none when neither is listed.
std::optional<records::cashup::CashUpListModel> closedDayToPrint(const QList<records::cashup::CashUpListModel>& days,
                                                                 std::optional<qint64> openedAt, qint64 nowMs);

// The drawer's counts and petty cash as typed: the Cash Up screen keeps them when the wizard is
// closed without confirming and gives them to the next one, so a recount is never needed.
struct DrawerDraft {
    std::array<QString, 10> counts;
    QString pettyCash;
};

struct CashUpScreenServices {
    CashUpController& controller;
    DayStateService& dayState;
    // Queues a day's ticket.
    std::function<QCoro::Task<bill::BillPrintResult>(records::cashup::CashUpListModel)> printDay;
    // Kicks the cash drawer (the day's opening and closing).
    std::function<QCoro::Task<bill::BillPrintResult>()> openDrawer;
    // Opens the navigation drawer over the screen.
    std::function<void(QWidget*)> openMenu;
    // Calls the given function each time an upload worker (the order outbox, the account sync)
    // ends a cycle, for as long as the given object lives. None: the uploads are only polled.
    std::function<void(QObject*, std::function<void()>)> watchUploads;
};

class CashUpScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRoute = "CashUpScreen";

    explicit CashUpScreen(CashUpScreenServices services, QWidget* parent = nullptr);
    ~CashUpScreen() override;

    // Loads the day and the list (back office or local); emits loaded().
    QCoro::Task<> callApi();
    // The opening dialog (a new day, or the open day's float with `isEdit`).
    DialogRoute* openOpeningDialog(bool isEdit);
    // "Ok" of the opening dialog with the typed text. True when stored.
    QCoro::Task<bool> submitOpening(QString text, bool isEdit);
    // "Day Closing": pushes the wizard with the day's figures.
    QCoro::Task<ClosingScreen*> startClosing();
    // The wizard's "Confirm". True when the closing was taken (back office or till).
    QCoro::Task<bool> submitClosing(ClosingScreen* wizard);
    // The edit icon of a closed day: the wizard filled with that day's counts, whose "Confirm"
    // stores and sends the correction. Refused (none) without the cash-up edit right or for a
    // day outside the correction window.
    QCoro::Task<ClosingScreen*> startEditClosing(records::cashup::CashUpListModel day);
    // A closed day may be corrected here now: in its window and by an employee with the right.
    bool canEditCashUp(const records::cashup::CashUpListModel& day) const;
    // Prints a day; says "printed" only once the ticket is queued.
    QCoro::Task<bill::BillPrintResult> printDay(records::cashup::CashUpListModel day);

    // Reloads whenever the automatic day cycle opens or closes a day while this screen is on top.
    void followDayCycle(DayAutoCycleService& cycle);
    // The network gate opened or closed: closed, the screen goes to the till's own figures;
    // opened, it keeps them while work done offline still uploads (until nothing is pending, or
    // for 2 minutes, on the injected clock, after the pending count last fell), then reloads from
    // the back office.
    void gateChanged(bool open);
    bool waitingForUploads() const { return waitingForUploads_; }

    const QList<records::cashup::CashUpListModel>& days() const { return days_; }
    std::optional<bool> online() const { return online_; }
    CashUpController& controller() { return services_.controller; }

Q_SIGNALS:
    void loaded();
    void closingFinished(bool taken);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildLeft();
    void rebuildList();
    void showLoading(bool loading);
    // Prints the day just closed when the store prints its cash-ups by itself.
    QCoro::Task<> autoPrint(std::optional<records::cashup::CashUpListModel> closed, std::optional<qint64> openedAt);
    QCoro::Task<bool> submitCashUpEdit(ClosingScreen* wizard);
    QCoro::Task<> checkUploads(int generation);
    void finishUploadWait(const QString& reason);
    void stopUploadWait();
    void switchSource();
    bool checkIsCurrent(int generation) const;
    bool screenIsTop() const;

    CashUpScreenServices services_;
    DayAutoCycleService* cycle_ = nullptr;  // the day cycle this screen follows (none in tests)
    std::optional<bool> online_;
    bool busy_ = false;
    // The day list and the day's figures are being read: "Day Closing" waits for all of them.
    int loading_ = 0;
    QPointer<QPushButton> closingButton_;
    QList<records::cashup::CashUpListModel> days_;
    QWidget* body_ = nullptr;
    QBoxLayout* bodyRow_ = nullptr;
    QWidget* leftSide_ = nullptr;
    QWidget* left_ = nullptr;
    QVBoxLayout* leftColumn_ = nullptr;
    QLabel* forced_ = nullptr;
    QTableWidget* list_ = nullptr;
    QLabel* listState_ = nullptr;
    QPushButton* syncButton_ = nullptr;
    QPointer<ClosingScreen> wizard_;
    std::optional<DrawerDraft> draft_;  // until a closing is taken
    bool waitingForUploads_ = false;
    std::optional<int> lastPendingCount_;
    int sourceGeneration_ = 0;
    std::unique_ptr<ClockTimer> uploadWaitTimer_;
    QPointer<QObject> uploadWatch_;  // holds the upload workers' watchers during a wait
};

class ClosingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRoute = "CashUpClosing";

    ClosingScreen(const records::cashup::CashUpModel& day, const QList<records::cashup::CashUpPaymentModeModel>& modes,
                  std::optional<int> subdivision, QString symbol, QString employeeName, double cashRoundOff,
                  double cashTip, double cardTip, QWidget* parent = nullptr);

    // The wizard as the correction of a closed day: its counts, cards, petty cash and remark.
    void fillFrom(const records::cashup::CashUpListModel& day);
    const std::optional<records::cashup::CashUpListModel>& correction() const { return correction_; }

    ClosingInputs inputs() const;
    ClosingTotals totals() const { return closingTotals(inputs()); }
    ClosingExtras extras() const;
    void setBusy(bool busy);
    DrawerDraft draft() const;
    void restore(const DrawerDraft& draft);
    // Fills a count (tests, and staff through the fields).
    QLineEdit* countField(int index) const { return counts_[size_t(index)]; }

Q_SIGNALS:
    void confirmRequested();
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void recalc();
    void fitColumns();
    void takeSettlementModes(const QList<records::cashup::CashUpPaymentModeModel>& modes, std::optional<int> subdivision);
    QLabel* figure(const QString& name, QWidget* parent);
    void figureLine(QGridLayout* grid, int row, QWidget* parent, const QString& text, const QString& pos, const QString& act,
                    bool bold = false);
    QWidget* buildTopBar(const QString& employeeName);
    QWidget* buildDrawerPanel(QWidget* content);
    QWidget* buildCashPanel(QWidget* right);
    QWidget* buildCardsPanel(QWidget* right);
    QWidget* buildSettlementPanel(QWidget* right);
    QWidget* buildAccountPanel(QWidget* right);
    QWidget* buildSummaryPanel(QWidget* right);
    QBoxLayout* columns_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QScrollArea* denomsScroll_ = nullptr;
    QScrollArea* rightScroll_ = nullptr;
    QWidget* drawer_ = nullptr;
    QWidget* right_ = nullptr;

    records::cashup::CashUpModel day_;
    std::optional<records::cashup::CashUpListModel> correction_;
    std::vector<SettlementEntry> modes_;
    int settlementUnit_ = 1;
    std::optional<int> subdivision_;
    QString symbol_;
    double cashRoundOff_ = 0.0, cashTip_ = 0.0, cardTip_ = 0.0;
    std::array<QLineEdit*, 10> counts_{};
    std::array<QLabel*, 10> countValues_{};
    QLineEdit* pettyCash_ = nullptr;
    QLineEdit* cashOut_ = nullptr;
    std::array<QLineEdit*, 4> cards_{};
    std::vector<QLineEdit*> modeFields_;
    QLineEdit* note_ = nullptr;
    QWidget* noteRow_ = nullptr;
    QLabel* chip_ = nullptr;
    QLabel* title_ = nullptr;
    bool compactBar_ = false;
    QLabel* drawerTotal_ = nullptr;
    QPushButton* confirm_ = nullptr;
    // Figures of the panels by name, refreshed by recalc().
    std::map<QString, QLabel*> figures_;
};

}  // namespace tabrune::cashup
