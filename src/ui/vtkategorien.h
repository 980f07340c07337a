#pragma once

#include <QLineEdit>

namespace vt {

// The category chooser: a read-only field that shows the name of the chosen
// category and whose button opens the category picker. The choice is held as
// the category number (1..146).
class TVTKategorien : public QLineEdit
{
    Q_OBJECT
public:
    enum XSprachen { LP_Deutsch, LP_Englisch, LP_Franz };

    explicit TVTKategorien(QWidget *parent = nullptr);

    // 0 German, 1 English, 2 French; shows the current category anew.
    int Sprache() const { return m_sprache; }
    void SetSprache(int sprache);

    // Any value is kept; the field shows the name of a listed category and
    // stays empty for a number without one (0, 19, 29, 111, 131, 147, ...).
    int KategorieID() const { return m_kategorieId; }
    void SetKategorieID(int id);

    // Whether the field may be typed into; when not, a key tells the user to
    // use the button instead.
    bool DirektAendern() const { return m_direktAendern; }
    void SetDirektAendern(bool value);

    // The button, or Alt+Down (and F4 where the window leaves it free): lets
    // the user pick a category.
    void PopupOpen();

signals:
    // A category was chosen in the picker.
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowName();

    int m_sprache = LP_Deutsch;
    int m_kategorieId = 0;
    bool m_direktAendern = false;
};

} // namespace vt
