#pragma once
// Two plain pages of the start: the stand-in for a screen that is not present in this build
// (it names the route), and the page shown when the start fails before the first screen.

#include <QWidget>

namespace tabrune {

// A page naming `route`; its object name is the route, so tests and tools can tell which
// screen is shown.
class RoutePlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit RoutePlaceholderPage(const QString& route, QWidget* parent = nullptr);
};

// "The till could not start", the reason and a Quit button that ends the program.
class StartFailurePage : public QWidget {
    Q_OBJECT
public:
    explicit StartFailurePage(const QString& reason, QWidget* parent = nullptr);
};

}  // namespace tabrune
