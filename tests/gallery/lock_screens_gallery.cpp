// Pictures of the application update dialog, not forced and forced.
#include "gallery.h"

#include "features/device/app_update_service.h"

namespace tabrune::gallery {

TABRUNE_GALLERY("dialog-app-update", [](Stage& s) {
    static AppUpdateService service([] { return false; }, [] { return QStringLiteral("4.11"); });
    service.showUpdateDialog(s.screen);
});
TABRUNE_GALLERY("dialog-app-update-forced", [](Stage& s) {
    static AppUpdateService service([] { return true; }, [] { return QStringLiteral("4.11"); });
    service.showUpdateDialog(s.screen);
});

}  // namespace tabrune::gallery
