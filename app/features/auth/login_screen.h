#pragma once
// Signs the till into the restaurant's account with user name and password, after a brand
// code was accepted; a successful login leads to the device choice. Also the change of brand
// (a full reset back to the brand-code screen) and, in the till layout, pairing by setup code.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QToolButton;

namespace tabrune {

class BusySpinner;
class LabelledField;
class LoginController;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // `phone`: the phone layout (MobileLoginScreen). `exitApplication` ends the program on the
    // second back request (empty: nothing happens).
    explicit LoginScreen(LoginController& controller, bool phone = false, std::function<void()> exitApplication = {},
                         QWidget* parent = nullptr);

    LabelledField* userField() const { return user_; }
    LabelledField* passwordField() const { return password_; }
    bool passwordHidden() const { return hidden_; }
    void togglePasswordHidden();

    QCoro::Task<> callLogin();
    QCoro::Task<> callBrand();
    bool validateEmail(const QString& text);
    bool validatePassword(const QString& text);
    // A back request (Escape) of the till layout: the second within two seconds ends the
    // program.
    void backRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool loginValidation();
    QString source() const;

    bool phone_;
    std::function<void()> exitApplication_;
    // The sign-in controller the route handed over (gone after a lock-out logout).
    QPointer<LoginController> controller_;
    LabelledField* user_ = nullptr;
    LabelledField* password_ = nullptr;
    QFrame* card_ = nullptr;
    QWidget* left_ = nullptr;
    QLabel* lineTop_ = nullptr;
    QToolButton* swap_ = nullptr;
    BusySpinner* swapBusy_ = nullptr;
    QLabel* welcome_ = nullptr;
    bool hidden_ = true;
    bool changingBrand_ = false;
    std::optional<qint64> lastBackMs_;
};

}  // namespace tabrune
