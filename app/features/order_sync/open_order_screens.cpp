/*
 * Keeps one process-wide list that links each screen to a function naming the order it shows.
 * Order ids are not stored: orderIds() calls the functions each time, so a screen that changes its
 * order need not register again.
 */
#include "features/order_sync/open_order_screens.h"

#include <algorithm>

namespace tabrune::order_sync {

std::vector<OpenOrderScreens::Entry>& OpenOrderScreens::entries()
{
    static std::vector<Entry> list;
    return list;
}

void OpenOrderScreens::show(QObject* owner, ShownOrder shownOrder)
{
    if (!owner)
        return;
    for (Entry& e : entries())
        if (e.key == owner && e.owner) {
            e.shownOrder = std::move(shownOrder);
            return;
        }
    hide(owner);  // a dead entry under a reused address
    entries().push_back(Entry{QPointer<QObject>(owner), owner, std::move(shownOrder)});
}

void OpenOrderScreens::hide(const QObject* owner)
{
    auto& list = entries();
    // Entries of destroyed owners go too, whichever owner is being hidden. The raw key still
    // matches after the QPointer has become null.
    list.erase(std::remove_if(list.begin(), list.end(), [owner](const Entry& e) { return e.key == owner || !e.owner; }),
               list.end());
}

void OpenOrderScreens::clear() { entries().clear(); }

QSet<QString> OpenOrderScreens::orderIds()
{
    QSet<QString> ids;
    // A copy: a function may register or hide screens while it is asked.
    const std::vector<Entry> list = entries();
    for (const Entry& e : list) {
        if (!e.owner || !e.shownOrder)
            continue;
        const QString id = e.shownOrder();
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

int OpenOrderScreens::size()
{
    // Counts living owners, including those that show no order now.
    return static_cast<int>(std::count_if(entries().begin(), entries().end(), [](const Entry& e) { return !e.owner.isNull(); }));
}

}  // namespace tabrune::order_sync
