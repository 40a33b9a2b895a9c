/*
 * Turns the last probe result of a kitchen display into what a screen shows of it.
 * `reachabilityOf` reduces the result map to one of three states, and the symbol, label and colour
 * functions each translate that state. The indicator widget passes every change through
 * `setReachability`, which updates the dot, the accessible name, the colour and the cut text
 * together. A resize only cuts the text again, from the state already stored.
 */
#include "features/kds/kds_widgets.h"

#include "shared/ui/app_color.h"
#include "shared/ui/layouts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace tabrune::kds {

namespace {

QFont sized(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

}  // namespace

QString reachabilitySymbol(KdsReachability r)
{
    switch (r) {
    case KdsReachability::checking: return QStringLiteral("⚪");
    case KdsReachability::reachable: return QStringLiteral("🟢");
    case KdsReachability::unreachable: return QStringLiteral("🔴");
    }
    return {};
}

QString reachabilityLabel(KdsReachability r)
{
    switch (r) {
    case KdsReachability::checking: return QStringLiteral("Checking…");
    case KdsReachability::reachable: return QStringLiteral("Reachable");
    case KdsReachability::unreachable: return QStringLiteral("Not reachable");
    }
    return {};
}

QColor reachabilityColor(KdsReachability r)
{
    switch (r) {
    case KdsReachability::checking: return QColor::fromRgba(0xFF757575);
    case KdsReachability::reachable: return QColor::fromRgba(0xFF2E7D32);
    case KdsReachability::unreachable: return QColor::fromRgba(0xFFC62828);
    }
    return {};
}

// A display without an entry is told apart from one whose probe failed, so a display not probed
// yet doesn't show red. The address must match the map's key exactly.
KdsReachability reachabilityOf(const QString& address, const std::map<QString, KdsCheck>& results)
{
    const auto it = results.find(address);
    if (it == results.end())
        return KdsReachability::checking;
    return it->second.isReachable ? KdsReachability::reachable : KdsReachability::unreachable;
}

// ---- one display's reachability ------------------------------------------------------------

namespace {

// The state's round symbol, painted: colour emoji are not on every till.
class StatusDot : public QWidget {
public:
    StatusDot() { setFixedSize(16, 16); }
    void setReachability(KdsReachability r)
    {
        r_ = r;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset keeps the ring inside the widget: 16 x 16 becomes a 13 x 13 box, and the 1.5
        // wide pen reaches 0.75 beyond its edge, still 0.75 short of the border.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (r_ == KdsReachability::checking) {
            p.setPen(QPen(reachabilityColor(r_), 1.5));
            p.setBrush(Qt::white);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(reachabilityColor(r_));
        }
        p.drawEllipse(box);
    }

private:
    KdsReachability r_ = KdsReachability::checking;
};

}  // namespace

KdsDeviceStatusIndicator::KdsDeviceStatusIndicator(KdsReachability reachability, QWidget* parent)
    : QWidget(parent), reachability_(reachability), symbol_(nullptr), label_(new QLabel)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* dot = new StatusDot;
    dot_ = dot;
    label_->setFont(sized(14, true));
    // An explicit minimum replaces the label's own text-wide one; without it the row could not
    // shrink and `elide` would have nothing to cut.
    label_->setMinimumWidth(24);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Comes last because it needs the dot, the label and the label's font, with which the text is
    // measured.
    setReachability(reachability);
}

void KdsDeviceStatusIndicator::setReachability(KdsReachability reachability)
{
    reachability_ = reachability;
    // `dot_` is declared as a plain QWidget because StatusDot is local to this file; the
    // constructor stores nothing else in it, so the cast holds.
    static_cast<StatusDot*>(dot_)->setReachability(reachability);
    // The accessible name carries the whole label even while the visible text is cut.
    label_->setAccessibleName(reachabilitySymbol(reachability) + QLatin1Char(' ') + reachabilityLabel(reachability));
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(reachabilityColor(reachability).name()));
    elide();
    // The labels differ in width, so the parent layout has to ask for `sizeHint` again.
    updateGeometry();
}

QSize KdsDeviceStatusIndicator::sizeHint() const
{
    // Only the room it needs: the dot, the gap and the whole label.
    const int text = QFontMetrics(label_->font()).horizontalAdvance(reachabilityLabel(reachability_)) + 4;
    // 16 and 6 must stay equal to the dot's size and the row's spacing. A 70 px label asks for 16
    // + 6 + 74 = 96; at that width `elide` has 74 px of room and cuts nothing.
    return {16 + 6 + text, std::max(24, QFontMetrics(label_->font()).height() + 4)};
}

QString KdsDeviceStatusIndicator::labelText() const
{
    return label_->text();
}

void KdsDeviceStatusIndicator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elide();
}

void KdsDeviceStatusIndicator::elide()
{
    // One line, cut with an ellipsis when the place is narrower than the label.
    const QString full = reachabilityLabel(reachability_);
    const int own = width() - 16 - 6;
    // Until the widget has been given a size, `width()` is only Qt's default, so the label's full
    // width counts as the room and the text stays whole.
    const int room = own > 0 && testAttribute(Qt::WA_Resized) ? own : QFontMetrics(label_->font()).horizontalAdvance(full) + 4;
    label_->setText(QFontMetrics(label_->font()).elidedText(full, Qt::ElideRight, room));
}

}  // namespace tabrune::kds
