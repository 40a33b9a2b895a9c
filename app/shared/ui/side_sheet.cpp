/*
 * Covers the parent window with a dimmed barrier and a panel at one edge, refitting both when the
 * parent is resized. A press beside the panel, the Escape or back key, and the callback given to
 * keepWithScreen() all end in close().
 */
#include "shared/ui/side_sheet.h"

#include "shared/ui/window_overlays.h"

#include <QPointer>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tabrune {

SideSheet::SideSheet(Side side, int maxWidth, QRgb panelColour, QWidget* parent)
    : QWidget(parent), side_(side), maxWidth_(maxWidth), panel_(new QWidget(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (parent)
        parent->installEventFilter(this);
    panel_->setAutoFillBackground(true);
    QPalette palette = panel_->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(panelColour));
    panel_->setPalette(palette);
    place();
}

void SideSheet::place()
{
    if (QWidget* host = parentWidget())
        setGeometry(host->rect());
    // With a maximum of 400, a window 1000 wide gives 400 and one 400 wide gives 340, which leaves
    // 60 of barrier to tap.
    const int width = std::min(maxWidth_, this->width() * 85 / 100);
    panel_->setGeometry(side_ == Side::left ? 0 : this->width() - width, 0, width, height());
}

bool SideSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SideSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));  // the barrier over the screen
}

void SideSheet::mousePressEvent(QMouseEvent* event)
{
    if (!panel_->geometry().contains(event->position().toPoint()))
        close();
}

void SideSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back)
        close();
    else
        QWidget::keyPressEvent(event);
}

void SideSheet::close()
{
    if (closing_)
        return;
    // Set before the signal, so a receiver of closed() that calls close() again returns at once.
    // Deletion is deferred, so receivers can still use the sheet.
    closing_ = true;
    hide();
    Q_EMIT closed();
    deleteLater();
}

void showSheet(SideSheet* sheet)
{
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    // The callback may outlive the sheet; the pointer is then null.
    QPointer<SideSheet> kept(sheet);
    keepWithScreen(sheet, nullptr, [kept] {
        if (kept)
            kept->close();
        return true;
    });
}

}  // namespace tabrune
