// The reservation page with its booking form filled in and a live list, the past list, and the
// confirmation of a status change. The lists are put in as the back office would answer them.
#include "data/api/back_office_api.h"
#include "features/reservations/reservation_screen.h"
#include "gallery.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace tabrune::gallery {
namespace {

using reservations::Datum;
using reservations::ReservationScreen;

Datum booking(const char* id, const char* name, const char* mobile, qint64 people, const char* status, int day, int hour)
{
    Datum d;
    d.uuid = QString::fromLatin1(id) + QStringLiteral("-uuid");
    d.reservationId = QString::fromLatin1(id);
    d.reservedForName = QString::fromUtf8(name);
    d.reservedForMobile = QString::fromLatin1(mobile);
    d.numberOfPeople = people;
    d.bookingStatus = QString::fromLatin1(status);
    d.reservationDateTimeStamp = QDateTime(QDate(2026, 12, day), QTime(hour, 30), Qt::LocalTime).toMSecsSinceEpoch();
    return d;
}

ReservationScreen* page(Stage& s, bool live)
{
    auto* screen = new ReservationScreen();
    s.navigator->push(screen, QStringLiteral("ReservationScreen"));
    for (int i = 0; i < 5; ++i)  // its first load (no back office here) goes before the sample values
        QApplication::processEvents();
    auto& c = screen->controller();
    c.occasionList.set({QStringLiteral("Birthday"), QStringLiteral("Anniversary"), QStringLiteral("Business meal")});
    c.selectedOccasion.set(QStringLiteral("Anniversary"));
    c.dateText.set(QStringLiteral("19-12-2026"));
    c.timeText.set(QStringLiteral("7:30 PM"));
    screen->findChild<QLineEdit*>(QStringLiteral("field-Name"))->setText(QStringLiteral("Priya Natarajan"));
    screen->findChild<QLineEdit*>(QStringLiteral("field-Mobile Number"))->setText(QStringLiteral("0412 555 018"));
    screen->findChild<QLineEdit*>(QStringLiteral("field-No. of People"))->setText(QStringLiteral("6"));
    c.selectedTab.set(live ? QStringLiteral("Live") : QStringLiteral("History"));
    if (live) {
        c.liveHasMore.set(false);
        c.reservations.set({booking("RSV-0007", "Tomás Álvarez", "0498 221 760", 4, "Requested", 18, 19),
                            booking("RSV-0008", "Mei Lin", "0421 330 912", 2, "Approved", 18, 20),
                            booking("RSV-0009", "The Harbour Rowing Club end-of-season dinner", "0400 118 554", 24, "Approved", 20, 18)});
    } else {
        screen->findChild<QPushButton*>(QStringLiteral("show-lists"))->click();  // on a phone, the lists
        c.historyHasMore.set(false);
        c.reservations.set({booking("RSV-0003", "Sam Okafor", "0433 908 117", 3, "CheckIn", 12, 19),
                            booking("RSV-0002", "Ana Ruiz", "0477 610 254", 5, "NotShow", 11, 20)});
    }
    return screen;
}

TABRUNE_GALLERY("reservation-live", [](Stage& s) { page(s, true); });
TABRUNE_GALLERY("reservation-history", [](Stage& s) { page(s, false); });
TABRUNE_GALLERY("dialog-reservation-cancel", [](Stage& s) {
    page(s, true)->eventDialog(QStringLiteral("Cancel"), QStringLiteral("RSV-0008-uuid"));
});
TABRUNE_GALLERY("dialog-reservation-approve", [](Stage& s) {
    page(s, true)->eventDialog(QStringLiteral("Approve"), QStringLiteral("RSV-0007-uuid"));
});

}  // namespace
}  // namespace tabrune::gallery
