/*
 * Keeps a category number and shows its name in the current language. Changing the number or the
 * language looks the name up again and emits nothing. The picker works the other way round: its
 * chosen name is turned back into a number in the same language, and changed() is emitted.
 */
#include "ui/vtkategorien.h"

#include "common/lists.h"
#include "common/messages.h"
#include "common/stringtable.h"
#include "ui/kategorieauswahl.h"
#include "ui/popupkeys.h"
#include "ui/skin.h"

#include <QAction>
#include <algorithm>
#include <QKeyEvent>
#include <QListWidget>

namespace vt {

TVTKategorien::TVTKategorien(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    QAction *button = addAction(QIcon(skin::Glyph(QStringLiteral("more"))), QLineEdit::TrailingPosition);
    connect(button, &QAction::triggered, this, &TVTKategorien::PopupOpen);
}

void TVTKategorien::SetSprache(int sprache)
{
    m_sprache = sprache;
    ShowName();
}

void TVTKategorien::SetKategorieID(int id)
{
    m_kategorieId = id;
    ShowName();
}

void TVTKategorien::ShowName()
{
    setText(CategoryName(m_kategorieId, m_sprache));
}

void TVTKategorien::SetDirektAendern(bool value)
{
    m_direktAendern = value;
    setReadOnly(!value);
}

void TVTKategorien::keyPressEvent(QKeyEvent *event)
{
    if (OpensPopup(event)) {
        event->accept();
        PopupOpen();
        return;
    }
    // Alt arrives as a key press of its own before the Down of Alt+Down; without this list the
    // message would come up before the picker could be opened.
    static const int modifiers[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_AltGr};
    const bool modifierOnly = std::find(std::begin(modifiers), std::end(modifiers), event->key()) != std::end(modifiers);
    if (!m_direktAendern && event->key() != Qt::Key_F1 && !modifierOnly) {
        static const StringTable st(QStringLiteral("kategorieauswahl"));
        showInformation(st.text(QStringLiteral("NichtDirekt")));
    }
    QLineEdit::keyPressEvent(event);
}

void TVTKategorien::PopupOpen()
{
    TfrmKategorieAuswahl picker(m_sprache, window());
    if (picker.exec() == QDialog::Accepted) {
        // An accepted picker without a selected current row leaves number and text as they were
        // and emits nothing.
        if (QListWidgetItem *item = picker.chkLstKategorien->currentItem(); item && item->isSelected()) {
            m_kategorieId = CategoryIdByName(item->text(), m_sprache);
            setText(item->text());
            emit changed();
        }
    }
    setFocus();
}

} // namespace vt
