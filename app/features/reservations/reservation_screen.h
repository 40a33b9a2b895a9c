#pragma once
// The page on which staff book tables and work through the restaurant's reservations: the booking
// form on the left, the live and past reservations on the right (on a phone, one of the two at a
// time), each live reservation with the buttons that move it on after a confirmation.

#include "features/reservations/reservation_controller.h"
#include "features/reservations/reservation_form.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tabrune {

class DialogRoute;

namespace reservations {

class ReservationScreen : public QWidget {
    Q_OBJECT
public:
    // `openDrawer` opens the navigation drawer from the top bar's menu icon.
    explicit ReservationScreen(std::function<void(QWidget*)> openDrawer = {}, QWidget* parent = nullptr);

    ReservationController& controller() { return controller_; }
    // The form's text as typed.
    ReservationInput input() const;
    // Checks the form and books the table; true when the back office took the booking.
    QCoro::Task<bool> submit();
    bool isSubmitting() const { return submitting_; }
    // The first page of a tab ("Live" or "History"), as a tap on its half does.
    QCoro::Task<> showTab(QString tab, bool showLoader = true);
    // The next page of the shown tab, when it may have one.
    QCoro::Task<> loadMoreReservations();
    // The confirmation of a status action ("Approve", "Reject", "Check In", "Cancel", "NotShow").
    DialogRoute* eventDialog(const QString& action, const QString& uuid);
    // Picks the date and time as the picker would have answered.
    void setPicked(const QDateTime& picked);

    // The request body of a list page.
    static Json getReservation(int pageNumber = 0) { return ReservationController::listBody(pageNumber); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> firstLoad();
    QCoro::Task<> pickDateTime();
    QCoro::Task<> confirmStatus(QPointer<DialogRoute> route, QString action, QString uuid, QPointer<QPushButton> confirm,
                                QPointer<QPushButton> cancel);
    QWidget* bookNewTableReservationWidget();
    QWidget* pendingAndHistoryOrderTabWidget();
    QWidget* card(const Datum& reservation, bool live);
    void showList();
    void showTabBar();
    void showSubmit();
    void showPickedValues();
    void clearData();
    void layOut();

    ReservationController controller_;
    std::function<void(QWidget*)> openDrawer_;
    bool submitting_ = false;
    bool phone_ = true;  // until the first size is known: one pane needs the least room
    QString reason_;  // the status dialog's reason, kept between dialogs until an update is confirmed
    QLineEdit* name_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* people_ = nullptr;
    QLineEdit* instruction_ = nullptr;
    QPushButton* dateBox_ = nullptr;
    QPushButton* timeBox_ = nullptr;
    QComboBox* occasion_ = nullptr;
    QPushButton* submit_ = nullptr;
    QWidget* formPane_ = nullptr;
    QWidget* listPane_ = nullptr;
    QWidget* paneSwitch_ = nullptr;
    QPushButton* showForm_ = nullptr;
    QPushButton* showLists_ = nullptr;
    QPushButton* liveTab_ = nullptr;
    QPushButton* historyTab_ = nullptr;
    QScrollArea* listScroll_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
};

}  // namespace reservations
}  // namespace tabrune
