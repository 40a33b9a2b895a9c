#include "core/di/container.h"

#include <vector>

namespace tabrune {

Container& Container::instance()
{
    static Container container;
    return container;
}

void Container::closeRoute(const QString& route)
{
    // Mark first, then delete: a destructor that looks something up sees the marked objects
    // as gone.
    std::vector<std::shared_ptr<void>> doomed;
    for (auto& [key, entry] : entries_) {
        if (entry.lifetime == Lifetime::Route && entry.route == route)
            entry.markedForRemoval = true;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.markedForRemoval) {
            doomed.push_back(std::move(it->second.object));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    doomed.clear();
}

void Container::reset()
{
    auto old = std::move(entries_);
    entries_.clear();
    old.clear();
}

}  // namespace tabrune
