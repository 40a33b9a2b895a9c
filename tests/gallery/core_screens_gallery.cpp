// Pictures of the screens and dialogs of the core: the start-up progress page and the
// back-office client's two dialogs.
#include "gallery.h"

#include "shared/dialogs/network_dialogs.h"
#include "shared/widgets/progress_page.h"

namespace tabrune::gallery {

TABRUNE_GALLERY("progress-page", [](Stage& s) { s.navigator->push(new ProgressPage); });
TABRUNE_GALLERY("session-expired", [](Stage& s) { s.embed(new SessionExpiredDialog(s.window, [] {})); });

}  // namespace tabrune::gallery
