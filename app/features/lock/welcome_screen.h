#pragma once
// The employee sign-in screen: the brand's logo and welcome picture beside the restaurant's
// picture cards. Staff sign in by tapping their three cards in order; the check, lock-outs and
// what a match does belong to LockScreenService.
//
// While it is shown the automatic day cycle is paused and the idle lock is off. It loads what
// it needs by itself (restaurant detail, employees and cards from the local store, missing
// pictures from the back office) and cannot be left with the back action: a second back
// within two seconds closes the application.
//
// `WelcomeScreen` is the tablet and till layout (a row: pictures left, cards right);
// `WelcomeMobileScreen` the phone layout (a column, the packaged welcome picture, the cards
// across the full width so that each stays a comfortable touch target).

#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "features/lock/sign_in_day_cycle.h"
#include "domain/entities/venue/restaurent_detail_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace tabrune {

class LockCardPanel;
class LoginController;

class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeScreen(SignInServices services, QWidget* parent = nullptr)
        : WelcomeScreen(std::move(services), false, true, parent) {}
    ~WelcomeScreen() override;

    // A screen that shows the sign-in controller's values as they are and loads nothing
    // (the screen gallery).
    static WelcomeScreen* preview(bool phone, SignInServices services = {});

    // The stored restaurant detail ("restaurent_Detail"), or none when there is no row.
    static QCoro::Task<std::optional<records::venue::RestaurentDetailModel>> readRestaurantDetail();
    // The stored employee list ("restaurent_List"), or none when there is no row; a row
    // that does not decode is reported under `source` and gives none.
    static QCoro::Task<std::optional<QList<records::staff::RestaurentEmployeList>>> readEmployees(QString source);

    // Runs the loading steps (done once after the first frame).
    QCoro::Task<> load();
    bool isLoaded() const { return loaded_; }
    LockCardPanel* cardPanel() const { return panel_; }
    // A back request that did not pop: the toast, or closing on the second within 2 s.
    void backRequested();

    // The brand picture path in a stored text form ("File: '<path>'").
    static QString cleanPicturePath(const QString& stored);

protected:
    WelcomeScreen(SignInServices services, bool phone, bool loadOnOpen, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPictures();
    void fitPanel();

    SignInServices services_;
    bool phone_;
    bool loaded_ = false;
    std::optional<qint64> lastBackMs_;
    QPointer<LoginController> controller_;  // gone when a lock-out logout or a new start renews it
    QLabel* logo_ = nullptr;
    QLabel* welcome_ = nullptr;
    LockCardPanel* panel_ = nullptr;
};

class WelcomeMobileScreen : public WelcomeScreen {
    Q_OBJECT
public:
    explicit WelcomeMobileScreen(SignInServices services, QWidget* parent = nullptr)
        : WelcomeScreen(std::move(services), true, true, parent) {}

private:
    friend class WelcomeScreen;
    WelcomeMobileScreen(SignInServices services, bool loadOnOpen, QWidget* parent)
        : WelcomeScreen(std::move(services), true, loadOnOpen, parent) {}
};

// Registers both layouts in the RouteRegistry under their class names, built with `services`.
void registerWelcomeScreens(SignInServices services);

}  // namespace tabrune
