#pragma once
// Where screens register themselves by name, so that code that must open a screen by name (the
// first screen at start, the back-office client's "show the brand-code screen", the realtime
// events' sync screen) does not include the screen. The name is the screen's class name.

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace tabrune {

class RouteRegistry {
public:
    using Factory = std::function<QWidget*()>;

    // An empty factory removes the route.
    static void setFactory(const QString& route, Factory factory)
    {
        if (factory)
            factories()[route] = std::move(factory);
        else
            factories().remove(route);
    }
    static bool has(const QString& route) { return factories().contains(route); }
    // A new screen for `route`, or null when no screen registered that name.
    static QWidget* create(const QString& route)
    {
        auto it = factories().constFind(route);
        return it == factories().constEnd() || !*it ? nullptr : (*it)();
    }
    // Every route goes (the factories of a start capture its services, which go with it).
    static void clear() { factories().clear(); }

private:
    static QHash<QString, Factory>& factories()
    {
        static QHash<QString, Factory> f;
        return f;
    }
};

}  // namespace tabrune
