#pragma once
// Button builders with the kit's shapes: the filled "done" buttons and the raised button
// that dialogs use. Every tap target is at least 48 logical pixels high unless a caller
// asks for less.

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune {

// A spinning ring (busy indicator) of one colour.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    BusySpinner(const QColor& color, int strokeWidth, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int stroke_;
    int angle_ = 0;
    int timer_ = 0;
};

// A rounded, filled button drawing its own label (or a busy spinner).
class FilledButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Style {
        QColor fill;
        QColor border = Qt::white;
        double borderWidth = 0.5;
        int radius = 10;
        QColor textColor = Qt::white;
        double textSize = 16;
        bool bold = false;
        bool upperCase = false;
        int padding = 5;
        int elevation = 0;  // a soft shadow below when above 0
        int maxLines = 1;   // above 1: a label too long for one line breaks onto up to this many
    };
    FilledButton(const QString& label, Style style, QWidget* parent = nullptr);

    const Style& style() const { return style_; }
    void setFill(const QColor& fill);
    // Busy: drawn at 60 % opacity with a white spinner, taps ignored.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override;
    // The label as drawn at the current width: its lines joined by a line break, the last one cut
    // with "…" when the label does not fit.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Style style_;
    bool busy_ = false;
    BusySpinner* spinner_ = nullptr;
};

struct DoneButtonOptions {
    int corerRadius = 10;  // (sic) the name the callers use
    int height = 60;
    QMargins margin{};
    bool upperShow = false;
};

struct ElevatedButtonOptions {
    std::optional<QColor> borderColor;  // the main colour when not given
    std::optional<QColor> buttonColor;  // the main colour when not given
    std::optional<int> height;          // 48 when not given
    int maxLines = 1;                   // above 1: a long label breaks onto up to this many lines
};

namespace Utils {

// A centred box of `width` (0: as wide as its place) by `height` with the margin, filled with
// `color`, a white border of 0.5 and the corner radius; a tap runs `onTap` once.
QWidget* doneButton(const QColor& color, std::function<void()> onTap, const QString& label, int width,
                    DoneButtonOptions options = {});
// "Submit" in a box 50 high at the centre-left; busy: 60 % opacity, a spinner, taps ignored.
QWidget* doneButton2(const QColor& color, std::function<void()> onTap, bool busy, const QMargins& margin, int width);
// A raised button, corner radius 10, border in the border colour, the label at size 14.
FilledButton* customElevatedButton(std::function<void()> onPressed, const QString& label, const QColor& textColor,
                                   int width, ElevatedButtonOptions options = {});

}  // namespace Utils
}  // namespace tabrune
