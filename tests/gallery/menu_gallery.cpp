// Pictures of the menu area: the "Sync Menu" prompt, plain and with the online switch's lead-in.
#include "gallery.h"

#include "features/cart/catalog_service.h"

#include <optional>

namespace tabrune::gallery {
namespace {

TABRUNE_GALLERY("dialog-sync-menu",
                [](Stage& s) { CatalogService::openSyncMenuPrompt(s.screen, std::nullopt); });
TABRUNE_GALLERY("dialog-sync-menu-lead-in", [](Stage& s) {
    CatalogService::openSyncMenuPrompt(s.screen, QStringLiteral("The internet is back, so this till switched Online again."));
});

}  // namespace
}  // namespace tabrune::gallery
