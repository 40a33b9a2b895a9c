/*
 * Joins one controller to its picture-card service and its lock-code service and hands each call
 * on to one of the two.
 */
#include "features/lock/lock_side.h"

#include "features/auth/login_controller.h"
#include "features/lock/lock_images_service.h"
#include "features/lock/lock_screen_service.h"

namespace tabrune {

LockSide::LockSide(LoginController& controller) : QObject(&controller)
{
    setObjectName(QStringLiteral("LockSide"));
    images_ = std::make_unique<LockImagesService>(LockImagesService::Sink{
        [c = &controller](QList<records::staff::LockCharDetails> cards) { c->lockImages.set(std::move(cards)); },
        [c = &controller](bool loading) { c->lockImagesLoading.set(loading); }});
    screen_ = std::make_unique<LockScreenService>(controller, *controller.menuListController);
}

// Defined here, where the service types are complete, as the unique_ptrs need. A controller that
// deletes its children has already lost its own members, so the services' destructors must not
// touch it.
LockSide::~LockSide() = default;

LockSide& LockSide::of(LoginController& controller)
{
    if (auto* side = controller.findChild<LockSide*>(QString(), Qt::FindDirectChildrenOnly))
        return *side;
    // The parent set in the constructor owns the object, and the next call finds it by type.
    return *new LockSide(controller);
}

void LockSide::onTapLock(int card) { screen_->onTapLock(card); }

QCoro::Task<> LockSide::restoreLockLadder() { return screen_->restoreLadder(); }

QCoro::Task<> LockSide::getEmployeeLockImagesListInLocal() { return images_->getEmployeeLockImagesListInLocal(); }

}  // namespace tabrune
