#include "core/lifecycle/app_view_controller.h"

#include "core/navigation/navigator.h"
#include "core/platform/platform_channels.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tabrune {

AppView::AppView(QWidget* parent) : QWidget(parent), navigator_(new Navigator(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The screens never size the view, nor a window the view is: they scroll or cut inside it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(navigator_);
}

AppViewController::AppViewController(int width, int height, engine::EngineProject project)
    : project_(std::move(project)), view_(new AppView)
{
    view_->resize(width, height);
}

AppViewController::~AppViewController() { delete view_.data(); }

QWidget* AppViewController::view() { return view_.data(); }

engine::PluginRegistry* AppViewController::pluginRegistry() { return &PlatformChannels::instance(); }

void AppViewController::runAfterNextFrame(std::function<void()> callback)
{
    afterFrame_.push_back(std::move(callback));
}

void AppViewController::forceRedraw()
{
    if (framePending_)
        return;
    framePending_ = true;
    QTimer::singleShot(0, this, &AppViewController::drawFrame);
}

void AppViewController::drawFrame()
{
    framePending_ = false;
    if (!view_)
        return;
    // Draw the whole tree once, offscreen: this is the frame the window shows first.
    QImage frame(view_->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    view_->render(&frame);
    ++frames_;
    auto callbacks = std::move(afterFrame_);
    afterFrame_.clear();
    for (auto& cb : callbacks)
        cb();
}

}  // namespace tabrune
