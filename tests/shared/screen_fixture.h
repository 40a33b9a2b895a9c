#pragma once
// A till window for screen tests: an offscreen top-level widget holding a navigator with one
// screen, at a chosen size, with a hand-moved clock.

#include "core/navigation/navigator.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace tabrune::test {

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        open({1280, 720});
    }

    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
        Dimen::resetForTests();
    }

    void open(const QSize& size)
    {
        window.reset();
        Dimen::resetForTests();
        window = tabrune::test::navigatorWindow(navigator);
        window->setObjectName(QStringLiteral("testWindow"));
        screen = new QWidget;
        screen->setObjectName(QStringLiteral("homeScreen"));
        navigator->push(screen);
        window->resize(size);
        window->show();
        QApplication::processEvents();
    }

    DialogRoute* topDialog() const { return DialogRoute::topmost(window.get()); }

    // The visible button of the top dialog (or the window) whose text is `text`.
    QAbstractButton* button(const QString& text) const
    {
        QWidget* root = topDialog() ? static_cast<QWidget*>(topDialog()) : window.get();
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    // Deletes what was closed (closed dialogs delete themselves later).
    static void flush()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    ManualClock clock{1'767'260'260'000};  // 2026-01-01 09:37:40 UTC
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QWidget* screen = nullptr;
};

}  // namespace tabrune::test
