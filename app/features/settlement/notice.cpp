/*
 * Passes each non-empty message to the sink held since construction, or else to a toast.
 */
#include "features/settlement/notice.h"

#include "shared/ui/toasts.h"

namespace tabrune::settlement {

Notice::Notice(std::function<void(const QString&)> sink) : sink_(std::move(sink)) {}

void Notice::show(const QString& message) const
{
    if (message.isEmpty())
        return;
    // Calling an empty std::function would throw std::bad_function_call.
    if (sink_) {
        sink_(message);
        return;
    }
    Utils::showToast(message);
}

}  // namespace tabrune::settlement
