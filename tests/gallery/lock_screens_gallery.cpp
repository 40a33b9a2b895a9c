// Pictures of the employee sign-in screen (cards, a running lock-out, no cards) and the
// application update dialog, not forced and forced.
#include "gallery.h"

#include "features/auth/login_controller.h"
#include "features/device/app_update_service.h"
#include "features/lock/welcome_screen.h"
#include "support/login_slot.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

namespace tabrune::gallery {

namespace {

// Twelve sample card pictures: a coloured round field with a simple mark, drawn once.
QList<records::staff::LockCharDetails> sampleLockCards()
{
    // Declared before the cards so that it lives longer than they do. The folder deletes its files
    // when it is destroyed, and the cards hold paths into it.
    static QTemporaryDir folder;
    static QList<records::staff::LockCharDetails> cards = [] {
        const QList<QColor> colours{QColor(0xE5, 0x39, 0x35), QColor(0xFB, 0x8C, 0x00), QColor(0xFD, 0xD8, 0x35),
                                    QColor(0x43, 0xA0, 0x47), QColor(0x1E, 0x88, 0xE5), QColor(0x8E, 0x24, 0xAA)};
        QList<records::staff::LockCharDetails> out;
        for (int i = 0; i < 12; ++i) {
            QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // Six colours for twelve cards, so each is used twice. The number of sides goes from 3
            // to 6 and repeats after four cards, which keeps equal colours apart: cards 0 and 6
            // are both red, with 3 and 5 corners.
            p.setBrush(colours[i % colours.size()]);
            p.drawEllipse(QRectF(20, 20, 120, 120));
            p.setBrush(Qt::white);
            QPainterPath mark;
            const int sides = 3 + i % 4;
            for (int k = 0; k < sides; ++k) {
                // The quarter turn taken off puts the first corner at the top. With four sides the
                // corners are top, right, bottom and left.
                const double a = 2 * M_PI * k / sides - M_PI / 2;
                const QPointF point(80 + 38 * std::cos(a), 80 + 38 * std::sin(a));
                k == 0 ? mark.moveTo(point) : mark.lineTo(point);
            }
            mark.closeSubpath();
            p.drawPath(mark);
            // Painting has to be finished before the image is saved in the next lines.
            p.end();
            const QString path = QDir(folder.path()).filePath(QStringLiteral("card%1.png").arg(i));
            image.save(path);
            records::staff::LockCharDetails card;
            card.characterSeq = QString::number(i + 1);
            card.characterImageUrl = path;
            out << card;
        }
        return out;
    }();
    return cards;
}

// Sets the fields these pictures depend on in both directions, because the login controller is
// shared and would otherwise keep the lock-out or the cards of the picture before.
void prepare(bool lockedOut, bool withCards)
{
    LoginController& c = test::logins().current();
    c.brandLogo.set({});
    c.brandImage.set({});
    c.brandWelcomeImage.set({});
    c.lockImages.set(withCards ? sampleLockCards() : QList<records::staff::LockCharDetails>{});
    c.lockImagesLoading.set(false);
    c.selectedCards.set(withCards ? QList<int>{3, 8} : QList<int>{});
    c.isLockedOut.set(lockedOut);
    c.lockoutSecondsLeft.set(lockedOut ? 27 : 0);
}

// The state is prepared before the screen is built, and the screen gets the same logins object
// that prepare has just changed.
void showWelcome(Stage& s, bool lockedOut, bool withCards)
{
    prepare(lockedOut, withCards);
    s.navigator->push(WelcomeScreen::preview(s.phone(), SignInServices{.logins = &test::logins()}));
}

}  // namespace

TABRUNE_GALLERY("welcome-screen", [](Stage& s) { showWelcome(s, false, true); });
TABRUNE_GALLERY("welcome-screen-lockout", [](Stage& s) { showWelcome(s, true, true); });
TABRUNE_GALLERY("welcome-screen-no-cards", [](Stage& s) { showWelcome(s, false, false); });
TABRUNE_GALLERY("dialog-app-update", [](Stage& s) {
    // Static because the dialog stays open after this function returns. The first function answers
    // false here and true in the next picture, which is the one difference between the two
    // services.
    static AppUpdateService service([] { return false; }, [] { return QStringLiteral("4.11"); });
    service.showUpdateDialog(s.screen);
});
TABRUNE_GALLERY("dialog-app-update-forced", [](Stage& s) {
    static AppUpdateService service([] { return true; }, [] { return QStringLiteral("4.11"); });
    service.showUpdateDialog(s.screen);
});

}  // namespace tabrune::gallery
