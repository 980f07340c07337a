/*
 * Shows names sorted for a language and holds the choice as an id. Sorting breaks the link between
 * row and id, so both directions look up the name. The column in m_sprache must match the names
 * shown, which is why SetSprache refills the box.
 */
#include "ui/idcombobox.h"

#include "common/lists.h"


namespace vt {

TIdComboBox::TIdComboBox(int count, NameOf nameOf, IdOf idOf, int defaultId, QWidget *parent)
    : QComboBox(parent)
    , m_count(count)
    , m_nameOf(std::move(nameOf))
    , m_idOf(std::move(idOf))
    , m_landId(defaultId)
{
    setMaxVisibleItems(16);
    connect(this, &QComboBox::activated, this, &TIdComboBox::ItemChosen);
    Fill();
}

void TIdComboBox::SetSprache(int sprache)
{
    m_sprache = sprache;
    Fill();
}

void TIdComboBox::Fill()
{
    QStringList names;
    for (int id = 0; id < m_count; ++id)
        names << m_nameOf(id, m_sprache);
    SortListNames(names, m_sprache);
    clear();
    addItems(names);
    setCurrentIndex(-1);
}

void TIdComboBox::SetLandID(int id)
{
    if (id < 0 || id >= m_count)
        return;
    m_landId = id;
    const int index = findText(m_nameOf(id, m_sprache), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
}

void TIdComboBox::ItemChosen(int index)
{
    // Runs for the user's choices only, as activated is not emitted by setCurrentIndex. A name
    // without an id leaves the old id standing.
    const int id = m_idOf(itemText(index), m_sprache);
    if (id >= 0)
        m_landId = id;
    emit changed();
}

TLaenderComboBox::TLaenderComboBox(QWidget *parent)
    : TIdComboBox(kCountryCount, CountryName, CountryIdByName, 0, parent)
{
}

TSprachenCombobox::TSprachenCombobox(QWidget *parent)
    : TIdComboBox(kWebLanguageCount, WebLanguageName, WebLanguageIdByName, 1, parent)
{
}

} // namespace vt
