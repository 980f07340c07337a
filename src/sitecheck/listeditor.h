#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vt {

// An edit with a list and "Add", "Delete" and "Clear" buttons, as the option
// pages use for skipped schemes, speeds, extensions and tag names. Delete and
// Clear ask first; Accept may refuse a new entry (with its own message).
class TListEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TListEditor(QWidget *parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList &Items);
    void SetTexts(const QString &Label, const QString &Add, const QString &Delete, const QString &Clear,
                  const QString &AskDelete, const QString &AskClear);
    // Adds Up and Down buttons that move the selected entry.
    void EnableOrdering(const QString &Up, const QString &Down);

    std::function<bool(const QString &Text)> Accept;

    QLabel *Label;
    QLineEdit *Edit;
    QListWidget *List;
    QPushButton *btAdd, *btDelete, *btClear, *btUp = nullptr, *btDown = nullptr;

private:
    void add();
    void remove();
    void clear();
    void move(int By);
    void updateButtons();
    QString m_askDelete, m_askClear;
};

} // namespace vt
