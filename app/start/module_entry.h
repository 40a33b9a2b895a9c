#pragma once
// The body of the module's C entry, kept apart from it so that it can be tested with a first
// screen that fails. Nothing may leave the module through the C entry: a failure is reported
// and answered with null, and the host then ends with exit code 1 and no window.

#include "core/platform/engine_api.h"

#include <functional>

namespace tabrune {

class Navigator;

// Puts the first screen on the navigation stack; may throw.
using FirstScreen = std::function<void(Navigator& navigator)>;

// The application's view controller with `firstScreen` shown, or null (reported on the error
// output and through AppErrors under the entry's name) when the project is missing, the view
// has no navigation stack, or anything on the way throws.
engine::ViewController* createAppViewController(int width, int height, const engine::EngineProject* project,
                                                const FirstScreen& firstScreen) noexcept;

}  // namespace tabrune
