// Pictures of the screens and dialogs of the core: the start-up progress page, the page of a
// start that failed (a damaged database) and the back-office client's two dialogs.
#include "gallery.h"

#include "shared/dialogs/network_dialogs.h"
#include "shared/widgets/plain_pages.h"
#include "shared/widgets/progress_page.h"

namespace tabrune::gallery {

TABRUNE_GALLERY("progress-page", [](Stage& s) { s.navigator->push(new ProgressPage); });
TABRUNE_GALLERY("start-failure-database", [](Stage& s) {
    s.navigator->push(new StartFailurePage(QStringLiteral(
        "The till's database could not be opened: The database file /home/till/Documents/kelvorPos.db is damaged: "
        "file is not a database\n\nThe file has been left exactly as it is: it may hold sales not yet sent. Keep a "
        "copy of it and contact support; to start with an empty till, move the file to another folder and start the "
        "till again.")));
});
TABRUNE_GALLERY("session-expired", [](Stage& s) { openSessionExpiredDialog(s.screen, [] {}); });
TABRUNE_GALLERY("back-office-loader", [](Stage& s) { openLoaderDialog(s.screen); });

}  // namespace tabrune::gallery
