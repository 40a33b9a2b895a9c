#pragma once
// The pieces every dialog of the kit is made of: the white rounded panel and a body area
// that fits its content and scrolls when space is short.

#include <QScrollArea>
#include <QWidget>

namespace tabrune {

class DialogPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 12;
    explicit DialogPanel(QWidget* parent = nullptr);
    int radius() const { return radius_; }
    void setRadius(int radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int radius_ = kRadius;
};

// Holds `content` with the given margins around it; as big as the content wants, smaller
// (scrolling) when its place is smaller.
class ShrinkingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ShrinkingScrollArea(QWidget* content, QWidget* parent = nullptr);
    void setBodyPadding(const QMargins& margins);
    QWidget* content() const { return content_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    QWidget* content_;
    QWidget* frame_;
};

}  // namespace tabrune
