#pragma once
// Drives the till's screens as a person would: finds the current screen, types into fields, taps
// buttons by their text and waits for the next screen. Dialogs and the navigation drawer, when
// open, are searched before the screen beneath them. Every wait is bounded in real time and answers whether it succeeded.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tabrune {
class Navigator;
}

namespace tabrune::test {

class TillDriver {
public:
    explicit TillDriver(QWidget* content) : content_(content) {}

    Navigator* navigator() const;
    // The screen on top: the root view's page while the root view is on top.
    QWidget* screen() const;
    // The current screen's route name (its object name).
    QString route() const;
    bool waitForRoute(const QString& route, int realMs = 20000) const;
    bool waitFor(const std::function<bool()>& condition, int realMs = 20000) const;

    // Types `text` into a visible, enabled text field (of one line, else of several). `which` is matched against the field's
    // object name, placeholder text or accessible name; an empty `which` takes the first field.
    bool typeInto(const QString& which, const QString& text) const;
    // Types `text` into the `index`-th visible, enabled text field (dialogs first, then the screen,
    // each in creation order).
    bool typeIntoField(int index, const QString& text) const;
    // Taps the visible, enabled button whose text (without "&", any letter case) is `text`.
    bool tapButton(const QString& text) const;
    // Taps the visible widget with this object name or accessible name (tiles, cards, icons).
    bool tapWidget(const QString& objectName) const;
    // Taps the visible label or button that shows exactly `text` (a list tile's title).
    bool tapText(const QString& text) const;

    // On the Cash Up screen a payment opened: opens the trading day with the restaurant's float
    // ("Day Opening", "Ok", the float shown) and goes back to the payment screen.
    bool openDayFromCashUp() const;

    // The texts of the visible labels with this object name (cart line titles, toasts).
    QStringList labelTexts(const QString& objectName) const;

    // What a failure message shows: the current route and the visible buttons' texts.
    QString describe() const;

private:
    QList<QWidget*> searchRoots() const;
    template <class W>
    QList<W*> visible() const;

    QPointer<QWidget> content_;
};

// What a receipt printer received, as a person reads the paper: one entry per ticket (a ticket
// ends at its cut; bytes after the last cut make a last, unfinished one), each the ticket's text
// lines with the ESC/POS commands, pictures and drawer kicks left out, trailing spaces trimmed.
QList<QStringList> printedTickets(const QByteArray& bytes);

// The tickets of `tickets` that hold a line containing `text`.
QList<QStringList> ticketsWith(const QList<QStringList>& tickets, const QString& text);

// The first capture of `pattern` in the first line of `ticket` it matches, none when no line does.
std::optional<QString> capture(const QStringList& ticket, const QString& pattern);

}  // namespace tabrune::test
