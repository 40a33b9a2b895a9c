#pragma once
// Pairing by setup code: one request with a code of up to six letters and digits pairs the
// till (brand, account sign-in and device in one answer). Wrong codes are counted in the
// settings; the third one since the last reset blocks code entry for ten minutes, a block that
// survives closing the dialog and restarting the till.

#include "core/time/clock.h"
#include "shared/ui/dialog_route.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QFrame;

namespace tabrune {

class FilledButton;
class LoginController;

enum class SetupCodeResult { paired, wrongCode, failed };
QString toString(SetupCodeResult result);  // "SetupCodeResult.paired", ...

// What the binding and pairing requests send as "appVersion": the number 1.0, which is what
// the back office reads there (the running version goes up with the device details).
inline constexpr double kBindingAppVersion = 1.0;

// The wrong-code count and the block, kept in "setupCodeFailCount" and "setupCodeBlockedUntil".
namespace SetupCodeAttempts {
inline constexpr int kAllowed = 3;
inline constexpr qint64 kBlockMs = 600'000;
QCoro::Task<qint64> failCount();
QCoro::Task<qint64> blockedUntil();
// Counts one wrong code: 0, or the block's end (ms since the epoch) when this code started one.
QCoro::Task<qint64> recordWrong();
QCoro::Task<> reset();
}  // namespace SetupCodeAttempts

class LoginCodeService {
public:
    struct Result {
        SetupCodeResult result = SetupCodeResult::failed;
        QString message;
    };
    // Sends the code and, when the answer is complete, stores brand, sign-in and device,
    // resets the attempts and empties the local working tables.
    // The sign-in `controller` (when still there) takes the till's device id and the brand.
    static QCoro::Task<Result> pair(QString code, QPointer<LoginController> controller);

private:
    static QCoro::Task<> saveBrand(nlohmann::ordered_json brand, QPointer<LoginController> controller);
    static QCoro::Task<> saveLogin(nlohmann::ordered_json login, QString token);
    static QCoro::Task<> saveDevice(nlohmann::ordered_json device, QString deviceId);
};

// Six boxes showing the typed code over an invisible field that takes the typing: letters
// and digits only, upper case, at most six.
class CodeBoxes : public QWidget {
    Q_OBJECT
public:
    explicit CodeBoxes(QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    void setBoxesEnabled(bool enabled);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect boxRect(int index) const;
    QLineEdit* field_;
};

// The body of the "Enter Login Code" dialog.
class SetupCodeBody : public QWidget {
    Q_OBJECT
public:
    explicit SetupCodeBody(LoginController* controller, QWidget* parent = nullptr);
    ~SetupCodeBody() override;

    CodeBoxes* boxes() const { return boxes_; }
    QString message() const { return message_->text(); }
    FilledButton* connectButton() const { return connect_; }
    bool busy() const { return busy_; }
    bool blocked() const;
    // The countdown text: minutes and seconds, each two digits ("10:00").
    QString remaining() const;

    QCoro::Task<> submit();
    // Reads a stored block when the dialog opens.
    QCoro::Task<> loadBlock();

Q_SIGNALS:
    // Paired: the dialog closes with the code.
    void paired(const QString& code);

private:
    void startBlock(qint64 end);
    void tick();
    void setMessage(const QString& text);
    void refresh();

    CodeBoxes* boxes_;
    QLabel* message_;
    FilledButton* connect_;
    QString text_;
    bool busy_ = false;
    qint64 blockEnd_ = 0;
    std::unique_ptr<ClockTimer> countdown_;
    QPointer<LoginController> controller_;
};

namespace SetupCode {
// The full-width "Login With Code" button (shown in capitals) with a key icon, outlined in the main colour on
// white; opens the dialog over `context`, pairing for the sign-in `controller`.
QWidget* button(QWidget* context, int height, LoginController* controller);
// The card of the brand-code and login screens: white, corners of 20, one soft shadow below.
void cardDecoration(QFrame* card);
// A thin line, the bold "OR" and a second line.
QWidget* orDivider(int spacing);
// Opens "Enter Login Code" over `context`; the code when the pairing succeeded, else none.
// A successful pairing closes the dialog and opens the first data sync in place of every
// screen.
QCoro::Task<std::optional<QString>> showDialog(QWidget* context, LoginController* controller);
// The dialog's route, opened at once (the gallery and tests).
DialogRoute* openDialog(QWidget* context, LoginController* controller);
// Replaces every screen by the data-sync screen opened as the first sync.
void openFirstSync();
// A pairing whose dialog was closed before the back office answered: the till stays paired on
// the login screen.
void leavePairedOnLogin();
}  // namespace SetupCode

}  // namespace tabrune
