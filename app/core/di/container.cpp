/*
 * Shares one lazily built container; reset empties its map before destroying the objects.
 */
#include "core/di/container.h"

namespace tabrune {

Container& Container::instance()
{
    static Container container;
    return container;
}

void Container::reset()
{
    auto old = std::move(entries_);
    entries_.clear();
    old.clear();
}

}  // namespace tabrune
