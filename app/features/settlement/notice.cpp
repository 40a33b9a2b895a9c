#include "features/settlement/notice.h"

#include "shared/ui/toasts.h"

namespace tabrune::settlement {

void Notice::show(const QString& message)
{
    if (message.isEmpty())
        return;
    if (sink) {
        sink(message);
        return;
    }
    Utils::showToast(message);
}

}  // namespace tabrune::settlement
