/*
 * Hands out a late-bound cart lookup.
 */
#include "support/installed_cart_source.h"

#include "support/installed_cart.h"

namespace tabrune::test {

std::function<MenuListController*()> installedCartSource()
{
    // Looked up per call, so later installCart() calls count.
    return [] { return &cart(); };
}

}  // namespace tabrune::test
