#pragma once
// The lock area's side of one sign-in controller: the picture cards of the employee sign-in and
// the lock-code ladder. Made by the lock area for the controller the employee sign-in screen
// shows, and kept as the controller's child, so it lives exactly as long as that controller
// (the lock-out logout renews the controller, so both go; the next one starts a fresh ladder read).
// The sign-in area knows nothing of it.

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace tabrune {

class LockImagesService;
class LockScreenService;
class LoginController;

class LockSide : public QObject {
    Q_OBJECT
public:
    // The side of `controller`, made with it on first use.
    static LockSide& of(LoginController& controller);
    ~LockSide() override;

    LockImagesService& images() { return *images_; }
    LockScreenService& screen() { return *screen_; }

    // A tapped picture card (its value).
    void onTapLock(int card);
    // Takes up the lock-out ladder kept in the settings (once per controller).
    QCoro::Task<> restoreLockLadder();
    // Shows the stored cards, downloading a fresh set when needed.
    QCoro::Task<> getEmployeeLockImagesListInLocal();

private:
    explicit LockSide(LoginController& controller);

    std::unique_ptr<LockImagesService> images_;
    std::unique_ptr<LockScreenService> screen_;
};

}  // namespace tabrune
