#pragma once
// The note typed for an account transaction: one to three lines that grow with the text, at
// most 200 characters, the hint "Why this was done, e.g. paid for the team lunch", a grey border
// that turns dark while focused. The keyboard's done action (Return; Shift+Return starts a new
// line) submits the text when the field was asked to.

#include <QPlainTextEdit>

namespace tabrune {

class AccountNoteField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 200;

    // `initial` is read once; `submitOnDone` makes Return emit `submitted` instead of breaking
    // the line; `autofocus` takes the focus when the field is first shown.
    explicit AccountNoteField(const QString& initial = {}, bool submitOnDone = false, bool autofocus = false,
                              QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }

    // One to three lines of the text (of the hint while empty) at `width`.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void edited(const QString& text);
    void submitted(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:

    bool submitOnDone_;
    bool autofocus_;
    bool focused_ = false;
};

}  // namespace tabrune
