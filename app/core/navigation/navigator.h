#pragma once
// Screens are pushed directly on one stack in the till's window; the top one shows.
// The layout (tablet or phone) is chosen by the shortest side of the screen.

#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune {

enum class LayoutKind { Tablet, Phone };

// 600 logical pixels and more on the shortest side is the tablet layout.
LayoutKind layoutForSize(const QSize& logicalSize);

class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    static Navigator* instance();  // the navigator of the till's window, if one exists

    // Takes ownership of `screen` and shows it on top. `route` names the screen for the
    // route-scoped registrations of the dependency container.
    void push(QWidget* screen, const QString& route = {});
    // Replaces the whole stack with `screen`.
    void pushAndClear(QWidget* screen, const QString& route = {});
    // Replaces the top screen.
    void replaceTop(QWidget* screen, const QString& route = {});
    // Closes the top screen; the root stays.
    bool pop();

    QWidget* top() const;
    int depth() const { return count(); }
    LayoutKind layout() const;
    // The route a screen was pushed under (empty for none).
    static QString routeOf(const QWidget* screen);

Q_SIGNALS:
    void topChanged(QWidget* screen);
    // The window was resized across the handheld size: the screens take the other layout.
    void layoutChanged(LayoutKind layout);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void closeScreen(QWidget* screen);

    std::optional<LayoutKind> shownLayout_;
};

}  // namespace tabrune
