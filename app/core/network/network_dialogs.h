#pragma once
// The two dialogs the back-office client owns: the modal loader shown while calls
// run, and the "Session Expired" dialog.

#include <QDialog>

#include <functional>

namespace tabrune {

class LoaderDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LoaderDialog(QWidget* parent);

protected:
    void reject() override {}  // neither a tap outside nor the back action closes it
};

class SessionExpiredDialog final : public QDialog {
    Q_OBJECT
public:
    SessionExpiredDialog(QWidget* parent, std::function<void()> onLoginAgain);

protected:
    void reject() override {}
};

}  // namespace tabrune
