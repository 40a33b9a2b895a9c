#pragma once
// The register of the screens that show an order: each owner (a screen) gives a function that
// says which order it shows at this moment. The outbox worker leaves these orders to their
// screens, and the closed-elsewhere dialog opens only for one of them.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace tabrune::order_sync {

class OpenOrderScreens {
public:
    using ShownOrder = std::function<QString()>;

    // Registers the owner, or replaces its function.
    static void show(QObject* owner, ShownOrder shownOrder);
    static void hide(const QObject* owner);
    static void clear();
    // The non-empty order ids the registered screens show now (each function asked afresh);
    // owners already destroyed count no more.
    static QSet<QString> orderIds();
    static int size();

private:
    struct Entry {
        QPointer<QObject> owner;
        const QObject* key = nullptr;
        ShownOrder shownOrder;
    };
    static std::vector<Entry>& entries();
};

}  // namespace tabrune::order_sync
