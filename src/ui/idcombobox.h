#pragma once

#include <QComboBox>
#include <functional>

namespace vt {

// A drop-down list over one of the program's numbered lists that holds the
// choice as the list's id. The names are shown sorted in the column chosen
// by Sprache (0 German, 1 English, 2 French).
class TIdComboBox : public QComboBox
{
    Q_OBJECT
public:
    int Sprache() const { return m_sprache; }
    // Refills the box; no item is selected afterwards and LandID stays.
    void SetSprache(int sprache);

    int LandID() const { return m_landId; }
    // An id outside the list is ignored. Otherwise the id is kept and its
    // name selected (the selection stays when no item shows that name).
    void SetLandID(int id);

signals:
    // The user chose an item (LandID is already updated).
    void changed();

protected:
    using NameOf = std::function<QString(int id, int column)>;
    using IdOf = std::function<int(const QString &name, int column)>;
    TIdComboBox(int count, NameOf nameOf, IdOf idOf, int defaultId, QWidget *parent);

private:
    void Fill();
    void ItemChosen(int index);

    int m_count;
    NameOf m_nameOf;
    IdOf m_idOf;
    int m_sprache = 0;
    int m_landId;
};

// Chooser of a country (ids 0..238).
class TLaenderComboBox : public TIdComboBox
{
    Q_OBJECT
public:
    enum XSprachen { XP_Deutsch, XP_Englisch, XP_Franz };
    explicit TLaenderComboBox(QWidget *parent = nullptr);
};

// Chooser of a website language (ids 0..38).
class TSprachenCombobox : public TIdComboBox
{
    Q_OBJECT
public:
    enum XSprachen { AS_Deutsch, AS_Englisch, AS_Franz };
    explicit TSprachenCombobox(QWidget *parent = nullptr);
};

} // namespace vt
