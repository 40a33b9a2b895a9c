/*
 * Builds the form fields and keeps their text in step with holders outside them. Typed text first
 * passes InputFilterValidator, which rewrites it rather than refusing it; the field's textChanged
 * signal then carries the result to the StringWrapper and the TextController. A controller's own
 * change travels back to the field, and both directions compare texts first so that the exchange
 * ends. The box builders draw their frame with FieldBox and return a widget without a parent,
 * which the caller has to place or delete.
 */
#include "shared/ui/input_builders.h"

#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

#include <cmath>

namespace tabrune {

void TextController::setText(const QString& text)
{
    // Equal text emits nothing, which ends the echo between a field and a controller bound both
    // ways.
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged(text_);
}

InputFilterValidator::InputFilterValidator(QList<InputFormatter> formatters, int maxLength, QObject* parent)
    : QValidator(parent), formatters_(std::move(formatters)), maxLength_(maxLength)
{
}

QString InputFilterValidator::stripSymbols(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The range also covers ordinary marks such as the curly apostrophe U+2019 and the euro
        // sign U+20AC.
        if (c == u'\u00A9' || c == u'\u00AE' || (c >= 0x2000 && c <= 0x3300))
            continue;
        // Emoji outside the 16-bit range take two units: "A", D83D, DE00, "B" comes out as "AB".
        // Pairs with another high half are kept whole.
        if ((c == 0xD83C || c == 0xD83D || c == 0xD83E) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;  // the pair's low half goes with it
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

QValidator::State InputFilterValidator::validate(QString& input, int& pos) const
{
    const qsizetype before = input.size();
    QString out = stripSymbols(input);
    // An empty std::function would throw when called, so empty formatters are skipped. The limit
    // comes last, so a formatter that lengthens the text cannot exceed it; a limit of 0 or less
    // means none.
    for (const auto& formatter : formatters_)
        if (formatter)
            out = formatter(out);
    if (maxLength_ > 0 && out.size() > maxLength_)
        out.truncate(maxLength_);
    if (out != input) {
        // The cursor moves back by the number of characters lost: in "ab©c" with the cursor at 3,
        // the text shrinks from 4 to 3 and the cursor lands at 2. The clamp keeps it inside the
        // new text.
        pos = static_cast<int>(std::clamp<qsizetype>(pos - (before - out.size()), 0, out.size()));
        input = out;
    }
    return Acceptable;
}

namespace {

// A box with a fill, a border and rounded corners around its layout.
class FieldBox : public QWidget {
public:
    FieldBox(const QColor& fill, const QColor& border, int radius) : fill_(fill), border_(border), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-pixel pen on whole pixels, so straight edges stay
        // sharp under antialiasing.
        const QRectF frame = QRectF(rect()).marginsRemoved(QMarginsF(margin_)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(fill_);
        painter.setPen(border_.alpha() ? QPen(border_, 1) : QPen(Qt::NoPen));
        painter.drawRoundedRect(frame, radius_, radius_);
    }

public:
    // Space left unpainted outside the frame. The layout's margins must include it too, or the
    // contents would lie over the border.
    QMargins margin_;

private:
    QColor fill_;
    QColor border_;
    int radius_;
};

// These hints only suggest a keyboard layout to the input method; what the field accepts is
// decided by its validator.
Qt::InputMethodHints hintsFor(KeyboardType type)
{
    switch (type) {
    case KeyboardType::number:
        return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::phone:
        return Qt::ImhDialableCharactersOnly;
    case KeyboardType::email:
        return Qt::ImhEmailCharactersOnly;
    case KeyboardType::url:
        return Qt::ImhUrlCharactersOnly;
    case KeyboardType::text:
        break;
    }
    return Qt::ImhNone;
}

}  // namespace

namespace Utils {

QWidget* editTextWithBackground(const QString& hint, const QMargins& margin, std::shared_ptr<StringWrapper> holder,
                                const QString& initialText, EditTextOptions options)
{
    auto* box = new FieldBox(Qt::white, options.borderColor, 8);
    box->setObjectName(QStringLiteral("editTextWithBackground"));
    box->margin_ = margin;
    auto* row = new QHBoxLayout(box);
    // The outer margin and the inner padding add up: a margin of 0, 5, 0, 5 with padding 10 gives
    // 10, 15, 10, 15.
    row->setContentsMargins(margin + QMargins(options.padding, options.padding, options.padding, options.padding));
    row->setSpacing(8);

    auto* field = new QLineEdit(box);
    field->setObjectName(QStringLiteral("field"));
    field->setFrame(false);
    field->setPlaceholderText(hint);
    field->setTextMargins(options.contentPadding, options.contentPadding, options.contentPadding, options.contentPadding);
    field->setInputMethodHints(hintsFor(options.keyBoardType));
    QFont font = field->font();
    font.setFamilies({QStringLiteral("Open Sans"), font.family()});
    font.setPixelSize(16);
    field->setFont(font);
    field->setMinimumHeight(28);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, QColor::fromRgba(AppColor::fieldText));
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(AppColor::fieldHint));
    palette.setColor(QPalette::Base, Qt::white);
    field->setPalette(palette);
    // For this hint 15 replaces options.maxLength, even where that is smaller.
    const int limit = hint == QLatin1String("Mobile Number") ? 15 : options.maxLength;
    field->setValidator(new InputFilterValidator(options.inputFormatters, limit, field));
    row->addWidget(field, 1);

    // The setText below runs before textChanged is connected, so the holder gets its first value
    // here.
    if (holder)
        holder->value = initialText;
    field->setText(initialText);
    QObject::connect(field, &QLineEdit::textChanged, field, [holder](const QString& text) {
        if (holder)
            holder->value = text;
    });
    if (options.controller) {
        QPointer<TextController> controller(options.controller);
        // The controller's kept text is shown only when no initial text was given. The holder is
        // already connected, so it receives this text as well.
        if (initialText.isEmpty() && !controller->text().isEmpty())
            field->setText(controller->text());
        QObject::connect(field, &QLineEdit::textChanged, controller.data(), &TextController::setText);
        // Typed text comes back here from the controller unchanged; without the comparison setText
        // would run again and move the cursor to the end.
        QObject::connect(controller, &TextController::textChanged, field, [field](const QString& text) {
            if (field->text() != text)
                field->setText(text);
        });
    }
    // The keyboard's action key moves on to the next field.
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] { field->nextInFocusChain()->setFocus(Qt::TabFocusReason); });

    if (options.iconShow) {
        auto* image = new QToolButton(box);
        image->setObjectName(QStringLiteral("fieldImage"));
        image->setAutoRaise(true);
        image->setIconSize({20, 20});
        image->setMinimumSize(40, 40);
        image->setIcon(QIcon(assets::pixmap(options.imagePath, {20, 20})));
        image->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        // The action is copied into the lambda because options is gone once this function returns.
        QObject::connect(image, &QToolButton::clicked, image, [action = options.imageButtonAction] {
            if (action)
                action();
        });
        row->addWidget(image, 0, Qt::AlignVCenter);
    }
    Q_UNUSED(options.textSize);  // the hint's size: a placeholder draws in the field's font
    return box;
}

QWidget* customTextField(TextController* controller, const QColor& fillColor, int width)
{
    auto* box = new FieldBox(fillColor, Qt::transparent, 8);
    box->setObjectName(QStringLiteral("customTextField"));
    // A width of 0 or less leaves the width to the surrounding layout.
    if (width > 0)
        box->setFixedWidth(width);
    box->setFixedHeight(100);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    auto* field = new QPlainTextEdit(box);
    field->setObjectName(QStringLiteral("field"));
    field->setFrameShape(QFrame::NoFrame);
    field->setPlaceholderText(QStringLiteral("Enter Cancellation Note (Optional)"));
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QFont font = field->font();
    font.setPixelSize(15);
    field->setFont(font);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A line spacing of 20 gives 3 * 20 + 12 = 72; one of 30 gives 102 and is cut to 88, the box's
    // 100 less its margins of 6 above and below.
    const int threeLines = QFontMetrics(font).lineSpacing() * 3 + 12;
    field->setMaximumHeight(std::min(88, threeLines));
    row->addWidget(field);
    if (controller) {
        QPointer<TextController> bound(controller);
        field->setPlainText(controller->text());
        QObject::connect(field, &QPlainTextEdit::textChanged, controller,
                         [field, bound] { if (bound) bound->setText(field->toPlainText()); });
        // setPlainText resets the cursor and the undo history, so text that merely echoes the
        // user's typing must not reach it.
        QObject::connect(controller, &TextController::textChanged, field, [field](const QString& text) {
            if (field->toPlainText() != text)
                field->setPlainText(text);
        });
    }
    return box;
}

QString switchIndicatorStyle(int width, int height)
{
    // Half the height as radius rounds the ends fully: a height of 20 gives 10. The last argument
    // fills both places marked %4.
    return QStringLiteral("QCheckBox::indicator { width: %1px; height: %2px; border-radius: %3px;"
                          " border: 2px solid #9E9E9E; background: #E0E0E0; }"
                          "QCheckBox::indicator:checked { background: %4; border-color: %4; }")
        .arg(width)
        .arg(height)
        .arg(height / 2)
        .arg(AppColor::css(AppColor::mainColor()));
}

QWidget* imageIcon(const QString& assetPath)
{
    // The label has no parent; it belongs to the caller until a layout or widget takes it.
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("imageIcon"));
    label->setFixedSize(20, 20);
    label->setPixmap(assets::tinted(assetPath, {20, 20}, QColor::fromRgba(AppColor::iconTint)));
    return label;
}

void keyWordFoucus(QWidget* context)
{
    if (!context)
        return;
    QWidget* window = context->window();
    // focusWidget() names the window's focus child even while the window is inactive, so the field
    // does not regain focus on activation.
    if (QWidget* focused = window->focusWidget())
        focused->clearFocus();
    window->setFocus(Qt::OtherFocusReason);
}

}  // namespace Utils
}  // namespace tabrune
