#pragma once
// The first step of setting up a till: the brand code. The till looks the brand up at the back
// office, stores its identity and pictures and moves on to the login screen. The till layout
// also offers pairing by setup code; the phone layout is the field and "Proceed" alone.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QFrame;

namespace tabrune {

class LabelledField;
class LoginController;

class BrandCodeScreen : public QWidget {
    Q_OBJECT
public:
    // `phone`: the phone layout (BrandCodeMobileScreen).
    explicit BrandCodeScreen(LoginController& controller, bool phone = false, QWidget* parent = nullptr);

    LabelledField* codeField() const { return field_; }
    // Checks and submits the code.
    QCoro::Task<> callBrand();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void validate();
    QString source() const;

    bool phone_;
    // The sign-in controller the route handed over (gone after a lock-out logout).
    QPointer<LoginController> controller_;
    LabelledField* field_ = nullptr;
    QFrame* card_ = nullptr;
    QWidget* proceed_ = nullptr;
    QWidget* withCode_ = nullptr;
};

}  // namespace tabrune
