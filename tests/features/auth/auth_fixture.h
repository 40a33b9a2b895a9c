#pragma once
// A till against the back-office stand-in with its database in a temporary folder, a window
// with a navigator (so screens can be opened and toasts drawn) and a fresh sign-in controller.

#include "data/data_fixture.h"

#include "core/database/schema/columns.h"
#include "core/navigation/navigator.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/login_controller.h"
#include "shared/ui/toasts.h"
#include "support/login_slot.h"

#include <QApplication>
#include <QVBoxLayout>

#include <optional>

class AuthFixture : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        openWindow({1280, 720});
    }

    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
        binding.reset();
        DataFixture::TearDown();
    }

    // What binding asks of the till, as the start gives it: a link with the test's callbacks.
    void link(tabrune::AuthApiService::Neighbours neighbours)
    {
        binding.reset();
        binding.emplace(std::move(neighbours));
    }
    std::optional<tabrune::AuthApiService::Link> binding;

    void openWindow(const QSize& size)
    {
        window.reset();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new tabrune::Navigator(window.get());
        layout->addWidget(navigator);
        auto* home = new QWidget;
        home->setObjectName(QStringLiteral("homeScreen"));
        navigator->push(home);
        window->resize(size);
        window->show();
        QApplication::processEvents();
    }

    QString topName() const { return navigator && navigator->top() ? navigator->top()->objectName() : QString(); }
    QStringList toasts() const { return tabrune::ToastHost::visibleToasts(window.get()); }

    // A row in a working table that binding must empty.
    void putEmployeeRow(const QString& text = QStringLiteral("[]"))
    {
        namespace t = tabrune::db::restaurent_List;
        tabrune::DbValues row;
        row.set(QString::fromLatin1(t::jsonTableData), text);
        auto inserted = QCoro::waitFor(tabrune::DatabaseHelper::instance().insert(QString::fromLatin1(t::table), row));
        ASSERT_TRUE(inserted.ok());
    }

    // The slot's controller of now (the screens under test are built with it).
    tabrune::LoginController& controller() { return tabrune::test::logins().current(); }

    std::unique_ptr<QWidget> window;
    QPointer<tabrune::Navigator> navigator;
};
