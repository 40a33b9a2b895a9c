/*
 * Looks up the widgets a person could act on at this moment and sends them Qt key and mouse
 * events. Lookups gather their search roots again on each call, so a screen or dialog replaced
 * between two steps is picked up without any reset. Typing and tapping answer by their result
 * whether something matched, and the waits repeat such lookups until they hold or the time is up.
 * The printer half turns a raw byte stream into text lines per ticket, which can then be searched
 * by text or pattern.
 */
#include "till_driver.h"

#include "start/app_entry.h"
#include "core/navigation/navigator.h"
#include "features/navigation/drawer.h"
#include "shared/ui/dialog_route.h"
#include "support/async_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

namespace tabrune::test {

// content_ is a QPointer, so it reads as null once the window is deleted and a driver that
// outlives the till finds nothing.
Navigator* TillDriver::navigator() const { return content_ ? content_->findChild<Navigator*>() : nullptr; }

QWidget* TillDriver::screen() const
{
    Navigator* nav = navigator();
    QWidget* top = nav ? nav->top() : nullptr;
    if (auto* root = qobject_cast<RootView*>(top))
        return root->page();
    return top;
}

QString TillDriver::route() const
{
    QWidget* s = screen();
    // With no screen the name is empty, so a wait for a named route goes on while the till is
    // still starting.
    return s ? s->objectName() : QString();
}

bool TillDriver::waitFor(const std::function<bool()>& condition, int realMs) const
{
    return waitUntil(condition, realMs);
}

bool TillDriver::waitForRoute(const QString& wanted, int realMs) const
{
    return waitFor([&] { return route() == wanted; }, realMs);
}

// The order is the precedence: callers act on the first match, so an "Ok" in a dialog wins over an
// "Ok" on the screen beneath.
QList<QWidget*> TillDriver::searchRoots() const
{
    QList<QWidget*> roots;
    if (QWidget* modal = QApplication::activeModalWidget())
        roots << modal;
    // The till's own dialogs are drawn inside its window, over the screen: the topmost first.
    if (Navigator* nav = navigator()) {
        const QList<DialogRoute*> open = DialogRoute::openRoutes(nav->window());
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            if ((*it)->isVisible() && !(*it)->isFinished())
                roots << *it;
    }
    // The contains() check keeps the active modal dialog, already first in the list, from being
    // searched twice.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible() && !roots.contains(w))
            roots << w;
    // The navigation drawer slides over the screen from the window's edge.
    if (Drawer* drawer = openDrawerOf(screen()))
        roots << drawer;
    if (QWidget* s = screen())
        roots << s;
    return roots;
}

template <class W>
QList<W*> TillDriver::visible() const
{
    QList<W*> found;
    for (QWidget* root : searchRoots()) {
        // findChildren() returns descendants without the root itself, so the root is tested
        // separately, here for visibility alone.
        if (auto* self = qobject_cast<W*>(root); self && self->isVisible())
            found << self;
        for (W* w : root->findChildren<W*>())
            if (w->isVisible() && w->isEnabled())
                found << w;
    }
    return found;
}

bool TillDriver::typeInto(const QString& which, const QString& text) const
{
    for (QLineEdit* field : visible<QLineEdit>()) {
        if (!which.isEmpty() && field->objectName() != which && field->placeholderText() != which &&
            field->accessibleName() != which)
            continue;
        field->setFocus();
        // Clearing first makes the typed text replace the old content. The key clicks then pass
        // through the field's own key handling, which setText() would bypass.
        field->clear();
        QTest::keyClicks(field, text);
        return true;
    }
    // Reached when no single-line field matched, so an empty `which` lands here only if no
    // QLineEdit is on offer.
    for (QPlainTextEdit* area : visible<QPlainTextEdit>()) {  // a field of several lines
        if (!which.isEmpty() && area->objectName() != which && area->placeholderText() != which &&
            area->accessibleName() != which)
            continue;
        area->setFocus();
        area->clear();
        QTest::keyClicks(area, text);
        return true;
    }
    return false;
}

bool TillDriver::typeIntoField(int index, const QString& text) const
{
    // Areas of several lines are not counted in the index.
    const QList<QLineEdit*> fields = visible<QLineEdit>();
    if (index < 0 || index >= fields.size())
        return false;
    QLineEdit* field = fields[index];
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
    return true;
}

bool TillDriver::openDayFromCashUp() const
{
    // A tap while the screen still finds out whether the back office answers opens nothing: tap
    // again until the opening dialog's "Ok" is there.
    if (!waitForRoute(QStringLiteral("CashUpScreen")) || !waitFor([&] {
            if (tapButton(QStringLiteral("Ok")))
                return true;
            tapButton(QStringLiteral("Day Opening"));
            return false;
        }) ||
        !waitFor([&] { return !labelTexts(QStringLiteral("openingFloat")).isEmpty(); }))
        return false;
    // Going back waits for the float's label, because before that the opening has not yet shown
    // its result.
    navigator()->pop();
    return waitForRoute(QStringLiteral("PaymentScreen"));
}

bool TillDriver::tapText(const QString& text) const
{
    if (tapButton(text))
        return true;
    for (QLabel* label : visible<QLabel>()) {
        // A label must match in letter case, a button need not: "ok" taps a button "OK" but not a
        // label "OK".
        if (label->text().trimmed() == text) {
            QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
            return true;
        }
    }
    return false;
}

bool TillDriver::tapButton(const QString& text) const
{
    for (QAbstractButton* button : visible<QAbstractButton>()) {
        QString shown = button->text();
        // Removes each "&", not just a shortcut mark: "&Print" matches "Print", while "Food &&
        // Drink" must be asked for with two spaces between the words.
        shown.remove(QLatin1Char('&'));
        if (shown.trimmed().compare(text, Qt::CaseInsensitive) == 0) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

bool TillDriver::tapWidget(const QString& objectName) const
{
    for (QWidget* w : visible<QWidget>()) {
        if (w->objectName() == objectName || w->accessibleName() == objectName) {
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            return true;
        }
    }
    return false;
}

QStringList TillDriver::labelTexts(const QString& objectName) const
{
    QStringList texts;
    for (QLabel* label : visible<QLabel>())
        if (label->objectName() == objectName)
            texts << label->text();
    return texts;
}

// A button that is on the screen but disabled is absent from this list, as visible() leaves it
// out.
QString TillDriver::describe() const
{
    QStringList buttons;
    for (QAbstractButton* b : visible<QAbstractButton>())
        if (!b->text().isEmpty())
            buttons << b->text();
    return QStringLiteral("route \"%1\", buttons [%2]").arg(route(), buttons.join(QStringLiteral(", ")));
}

// Walks the stream once, collecting characters into a line, lines into a ticket. The bytes "Hi \n"
// followed by a cut give one ticket holding the line "Hi".
QList<QStringList> printedTickets(const QByteArray& bytes)
{
    QList<QStringList> tickets;
    QStringList lines;
    QString line;
    auto endLine = [&] {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line;
        line.clear();
    };
    // Reads past the end give 0, so a command cut short at the end of the stream is still measured
    // and the loop then ends.
    const auto at = [&](qsizetype i) { return i < bytes.size() ? static_cast<quint8>(bytes[i]) : 0; };
    for (qsizetype i = 0; i < bytes.size();) {
        const quint8 b = at(i);
        if (b == 0x1b) {  // ESC: "@" alone, "p m t1 t2" the drawer kick, every other one byte
            const quint8 command = at(i + 1);
            i += command == '@' ? 2 : command == 'p' ? 5 : 3;
        } else if (b == 0x1d) {  // GS: "V 0" the cut, "v 0 m xL xH yL yH" a picture, every other one byte
            const quint8 command = at(i + 1);
            if (command == 'V') {
                // Text printed without a line feed before the cut still becomes the ticket's last
                // line.
                if (!line.isEmpty())
                    endLine();
                // Blank lines at both ends are dropped, those between text stay. A cut with no
                // text before it still adds an empty ticket.
                while (!lines.isEmpty() && lines.first().isEmpty())
                    lines.removeFirst();
                while (!lines.isEmpty() && lines.last().isEmpty())
                    lines.removeLast();
                tickets << lines;
                lines.clear();
                i += 3;
            } else if (command == 'v') {
                // Width is in bytes, low byte first: 48, 0 and 100, 0 skip 8 + 48 * 100 = 4808
                // bytes. The picture data must be jumped over, since it may contain values that
                // look like commands or line feeds.
                const qsizetype width = at(i + 4) + 256 * at(i + 5);
                const qsizetype height = at(i + 6) + 256 * at(i + 7);
                i += 8 + width * height;
            } else {
                i += 3;
            }
        } else if (b == '\n') {
            endLine();
            ++i;
        } else {
            line += QLatin1Char(static_cast<char>(b));
            ++i;
        }
    }
    if (!line.isEmpty())
        endLine();
    if (!lines.isEmpty())
        tickets << lines;
    return tickets;
}

QList<QStringList> ticketsWith(const QList<QStringList>& tickets, const QString& text)
{
    QList<QStringList> found;
    for (const QStringList& ticket : tickets)
        for (const QString& line : ticket)
            if (line.contains(text)) {
                found << ticket;
                // One matching line is enough; going on would list the same ticket again for a
                // second match.
                break;
            }
    return found;
}

std::optional<QString> capture(const QStringList& ticket, const QString& pattern)
{
    const QRegularExpression expression(pattern);
    // The pattern needs a group of its own: without one, a matching line gives an empty string
    // rather than no value.
    for (const QString& line : ticket)
        if (const QRegularExpressionMatch m = expression.match(line); m.hasMatch())
            return m.captured(1);
    return std::nullopt;
}

}  // namespace tabrune::test
