#pragma once
// The till's frame for screen tests: a window whose whole area is a navigator. The caller sizes
// it, pushes its first screen and shows it, in the order its test needs.
#include "core/navigation/navigator.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace tabrune::test {

inline std::unique_ptr<QWidget> navigatorWindow(Navigator*& navigator)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    navigator = new Navigator(window.get());
    layout->addWidget(navigator);
    return window;
}

}  // namespace tabrune::test
