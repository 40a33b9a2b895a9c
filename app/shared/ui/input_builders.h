#pragma once
// Input builders: the boxed one-line field of the forms, the note field of the order-deletion
// box and the small tinted icons beside fields.

#include <QColor>
#include <QLineEdit>
#include <QMargins>
#include <QObject>
#include <QString>
#include <QValidator>

#include <functional>
#include <memory>

namespace tabrune {

// A holder of one changeable text value, written by a field on every change.
struct StringWrapper {
    QString value;
};

// The text of a field, kept outside the field so that it outlives the dialog showing it.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QObject* parent = nullptr) : QObject(parent) {}
    QString text() const { return text_; }
    void setText(const QString& text);
    void clear() { setText({}); }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString text_;
};

// Turns the text a field would take into the text it keeps.
using InputFormatter = std::function<QString(const QString&)>;

enum class KeyboardType { text, number, phone, email, url };

// The filters of the boxed field, in order: emoji and symbol characters out ("©", "®",
// U+2000 to U+3300, surrogate pairs whose high half is U+D83C, U+D83D or U+D83E), then the
// caller's formatters, then the length limit.
class InputFilterValidator : public QValidator {
public:
    InputFilterValidator(QList<InputFormatter> formatters, int maxLength, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    static QString stripSymbols(const QString& text);

private:
    QList<InputFormatter> formatters_;
    int maxLength_;
};

struct EditTextOptions {
    QColor borderColor = QColor::fromRgba(0xFF363636);
    int contentPadding = 0;
    TextController* controller = nullptr;  // bound both ways when given
    bool iconShow = false;
    std::function<void()> imageButtonAction;
    QString imagePath;
    QList<InputFormatter> inputFormatters;
    KeyboardType keyBoardType = KeyboardType::text;
    int maxLength = 100;
    int padding = 10;
    double textSize = 15;
};

namespace Utils {

// A white box (border, corner radius 8) holding a borderless field and, with `iconShow`, a
// tappable image. `holder` takes the initial text at once and the field's text on every
// change. At most 15 characters when the hint is exactly "Mobile Number". The field is the
// box's child named "field".
QWidget* editTextWithBackground(const QString& hint, const QMargins& margin, std::shared_ptr<StringWrapper> holder,
                                const QString& initialText, EditTextOptions options = {});
// The note field of the order-deletion box: `width` by 100, a borderless field of up to 3
// lines, hint "Enter Cancellation Note (Optional)", bound to `controller`.
QWidget* customTextField(TextController* controller, const QColor& fillColor, int width);
// An asset image 20 by 20 tinted 0xFF7B7979.
QWidget* imageIcon(const QString& assetPath);
// Takes the keyboard focus away from every field of the window holding `context`.
void keyWordFoucus(QWidget* context);
// The style that draws a check box's indicator as a switch, `width` by `height`: a grey pill
// when off, filled with the main colour when on.
QString switchIndicatorStyle(int width, int height);

}  // namespace Utils
}  // namespace tabrune
