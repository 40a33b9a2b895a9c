/*
 * A note editor that limits its text to kMaxLength and grows with it from one line to three. Each
 * change of text trims it if needed, asks the layout for a new height and then emits edited() with
 * the text as it stands in the field.
 */
#include "shared/widgets/account_note_field.h"

#include <QKeyEvent>

#include <algorithm>

namespace tabrune {

AccountNoteField::AccountNoteField(const QString& initial, bool submitOnDone, bool autofocus, QWidget* parent)
    : QPlainTextEdit(parent), submitOnDone_(submitOnDone), autofocus_(autofocus)
{
    setObjectName(QStringLiteral("accountNoteField"));
    setPlaceholderText(QStringLiteral("Why this was done, e.g. paid for the team lunch"));
    // Set before the connection below, so the initial text does not emit edited().
    setPlainText(initial.left(kMaxLength));
    setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #BDBDBD; border-radius: 6px; font-size: 14px; padding: 4px; }"
                                 "QPlainTextEdit:focus { border-color: #424242; }"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        QString text = toPlainText();
        if (text.size() > kMaxLength) {
            text.truncate(kMaxLength);
            // Without the blocker, setPlainText would run this handler again from inside itself.
            // It also puts the cursor at the start, hence the move to the end.
            const QSignalBlocker quiet(this);
            setPlainText(text);
            moveCursor(QTextCursor::End);
        }
        updateGeometry();
        Q_EMIT edited(text);
    });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int AccountNoteField::heightForWidth(int width) const
{
    // The font size comes from the style sheet, which has to be applied before the font is
    // measured.
    ensurePolished();
    const int lineHeight = fontMetrics().lineSpacing();
    const int frame = 2 * frameWidth() + static_cast<int>(document()->documentMargin() * 2) + 8;
    const int room = std::max(40, width - frame);
    const QString shown = toPlainText().isEmpty() ? placeholderText() : toPlainText();
    const int lines = fontMetrics().boundingRect(QRect(0, 0, room, 100 * lineHeight), Qt::TextWordWrap, shown).height() / lineHeight;
    // With a line height of 18 and a frame of 18, five wrapped lines give 3 * 18 + 18 = 72, and
    // the rest scrolls.
    return std::clamp(lines, 1, 3) * lineHeight + frame;
}

QSize AccountNoteField::sizeHint() const
{
    const int width = QPlainTextEdit::sizeHint().width();
    return {width, heightForWidth(this->width() > 0 && isVisible() ? this->width() : width)};
}

QSize AccountNoteField::minimumSizeHint() const { return {80, heightForWidth(std::max(80, width()))}; }

void AccountNoteField::keyPressEvent(QKeyEvent* event)
{
    const bool done = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Enter still starts a new line, as plain Enter does when submitOnDone_ is off.
    if (done && submitOnDone_ && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT submitted(toPlainText());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AccountNoteField::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    // sizeHint() uses the real width only once the field is visible, so the height is asked for
    // again here.
    updateGeometry();
    // Only the first show takes the focus; showing the field again leaves it where it is.
    if (autofocus_ && !focused_) {
        focused_ = true;
        setFocus(Qt::OtherFocusReason);
        moveCursor(QTextCursor::End);
    }
}

}  // namespace tabrune
