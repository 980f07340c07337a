#pragma once

#include <QPlainTextEdit>

class QLineEdit;

namespace vt {

// Limits what the user types or pastes into an edit to limit characters,
// where QLineEdit::setMaxLength would also cut text the program puts in
// (a long title from a project file must come back whole when saved).
// Text longer than the limit that the program set may be edited and
// shortened, never lengthened.
void LimitTyping(QLineEdit *edit, int limit);
// The limit set by LimitTyping, 0 for none.
int TypingLimit(const QLineEdit *edit);

// A memo whose typing limit holds for keys, input methods, pastes and drops
// alike, while setPlainText keeps whatever the program puts in.
class TLimitedMemo : public QPlainTextEdit
{
public:
    explicit TLimitedMemo(QWidget *parent = nullptr);

    // 0 for none.
    void SetTypingLimit(int limit) { m_limit = limit; }
    int TypingLimit() const { return m_limit; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void Limit(const QString &before);

    int m_limit = 0;
};

} // namespace vt
