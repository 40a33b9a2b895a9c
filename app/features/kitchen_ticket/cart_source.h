#pragma once
// How the kitchen tickets and their callers are handed the cart: the running start's, asked each
// time (none: no cart; the tickets then carry the session's values alone).

#include <functional>

namespace tabrune {
class MenuListController;
}

namespace tabrune::kitchen {

using CartSource = std::function<const MenuListController*()>;

}  // namespace tabrune::kitchen
