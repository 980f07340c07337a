/*
 * Holds the validator's options and loaded DTD in one shared state, and shows them on an options
 * page with check boxes, a combo of DTD versions and a tree of elements and attributes. Options
 * come from the ini file into the state and then into the widgets; SaveOptions takes them back the
 * same way. Choosing a version loads its DTD into the shared model and rebuilds the tree, whose
 * rows hold indexes into that model. The model and the tree must therefore change together, and
 * the details beside the tree are looked up afresh from the model for the current row.
 */
#include "sitecheck/valoptions.h"

#include "common/inifile.h"
#include "common/messages.h"
#include "sitecheck/checkini.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

TfrmValOptions *g_page = nullptr;

// These three tables are indexed by the numeric value of the DTD definition's type fields, so
// their order and length must match those enumerations. A new entry also needs the divisor in
// ShowNode changed.
const char *kElemTypes[] = {"Empty", "Any", "Children", "Mixed"};
const char *kAttrTypes[] = {"Unknown", "CData", "ID", "IdRef", "IdRefs", "Entity", "Entities",
                            "NmToken", "NmTokens", "Notation", "Enumeration"};
const char *kDefaults[] = {"Default", "Required", "Implied", "Fixed"};

} // namespace

TValidatorState &ValidatorState()
{
    // Built on the first call and shared by all callers, so a change made through one reference is
    // seen everywhere at once.
    static TValidatorState state;
    return state;
}

void TValidatorState::Restore()
{
    IniFile ini(CheckIniPath());
    ini.load();
    Options = ReadValidatorOptions(ini);
    // The stored version is a name; Resolve turns it into an index into Sources, and Select then
    // loads that DTD when it is not the loaded one.
    Select(Sources.Resolve(Options.HTMLVersion));
}

bool TValidatorState::Save() const
{
    IniFile ini(CheckIniPath());
    // Read before writing, so that entries WriteValidatorOptions does not touch are still in the
    // ini object when it is saved.
    ini.load();
    WriteValidatorOptions(ini, Options);
    return SaveCheckIni(ini);
}

void TValidatorState::Select(int Index)
{
    // An index outside the list, such as the -1 of a combo without a choice, falls back to HTML_4.
    if (Index < 0 || Index >= Sources.Count())
        Index = Sources.IndexOf(QStringLiteral("HTML_4"));
    // Set before the early return, so the option names the chosen version even when nothing needs
    // loading. With Loaded at 2, Select(2) stores the name and keeps the model; Select(1) stores
    // the name and fills the model anew.
    Options.HTMLVersion = Sources.Name(Index);
    if (Index == Loaded)
        return;
    Model.LoadDTD(Sources.Text(Index));
    Loaded = Index;
}

TfrmValOptions::TfrmValOptions(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmValOptions"));
    g_page = this;
    auto *tabs = new QTabWidget(this);
    auto *validation = new QWidget;
    auto *vl = new QVBoxLayout(validation);
    auto *standard = new QGroupBox(validation);
    standard->setObjectName(QStringLiteral("gbStandard"));
    auto *sl = new QVBoxLayout(standard);
    sl->addWidget(ckbTagName = new QCheckBox(standard));
    sl->addWidget(ckbBraces = new QCheckBox(standard));
    auto *extended = new QGroupBox(validation);
    extended->setObjectName(QStringLiteral("gbExtended"));
    auto *el = new QVBoxLayout(extended);
    el->addWidget(ckbAttribs = new QCheckBox(extended));
    el->addWidget(ckbDispos = new QCheckBox(extended));
    el->addWidget(ckbEndTags = new QCheckBox(extended));
    auto *presets = new QHBoxLayout;
    auto *quick = new QPushButton(validation);
    auto *complete = new QPushButton(validation);
    quick->setObjectName(QStringLiteral("btQuick"));
    complete->setObjectName(QStringLiteral("btComplete"));
    presets->addWidget(quick);
    presets->addWidget(complete);
    presets->addStretch();
    vl->addWidget(standard);
    vl->addWidget(extended);
    vl->addLayout(presets);
    vl->addStretch();
    ckbTagName->setObjectName(QStringLiteral("ckbTagName"));
    ckbBraces->setObjectName(QStringLiteral("ckbBraces"));
    ckbAttribs->setObjectName(QStringLiteral("ckbAttribs"));
    ckbDispos->setObjectName(QStringLiteral("ckbDispos"));
    ckbEndTags->setObjectName(QStringLiteral("ckbEndTags"));
    // The presets only set the check boxes. The shared options change when SaveOptions reads the
    // boxes.
    connect(quick, &QPushButton::clicked, this, [this] {
        for (QCheckBox *c : {ckbTagName, ckbBraces})
            c->setChecked(true);
        for (QCheckBox *c : {ckbAttribs, ckbDispos, ckbEndTags})
            c->setChecked(false);
    });
    connect(complete, &QPushButton::clicked, this, [this] {
        for (QCheckBox *c : {ckbTagName, ckbBraces, ckbAttribs, ckbDispos, ckbEndTags})
            c->setChecked(true);
    });

    auto *version = new QWidget;
    auto *gl = new QVBoxLayout(version);
    auto *row = new QHBoxLayout;
    cbHTMLVersion = new QComboBox(version);
    auto *custom = new QPushButton(version);
    custom->setObjectName(QStringLiteral("btCustomDTD"));
    // Makes a label whose object name is also its key in the string table. The label goes into
    // m_captions, which ApplyLanguage walks to set the texts, so a label made without this helper
    // would stay blank.
    auto caption = [this, version](const char *id, QWidget *buddy = nullptr) {
        auto *l = new QLabel(version);
        l->setObjectName(QString::fromLatin1(id));
        l->setBuddy(buddy);
        m_captions << l;
        return l;
    };
    row->addWidget(caption("lbHTMLVersion", cbHTMLVersion));
    row->addWidget(cbHTMLVersion, 1);
    row->addWidget(custom);
    gl->addLayout(row);
    auto *body = new QHBoxLayout;
    auto *treeColumn = new QVBoxLayout;
    tvDTD = new QTreeWidget(version);
    tvDTD->setHeaderHidden(true);
    treeColumn->addWidget(caption("lbTagsAttributes", tvDTD));
    treeColumn->addWidget(tvDTD, 1);
    auto *status = new QHBoxLayout;
    status->addWidget(lbTags = new QLabel(version));
    status->addWidget(lbAttributes = new QLabel(version));
    treeColumn->addLayout(status);
    body->addLayout(treeColumn, 1);

    auto *details = new QVBoxLayout;
    gbElement = new QGroupBox(version);
    gbElement->setObjectName(QStringLiteral("gbElement"));
    auto *ef = new QFormLayout(gbElement);
    ef->addRow(caption("lbElemType"), edElemType = new QLineEdit(gbElement));
    ef->addRow(ckbStartTag = new QCheckBox(gbElement));
    ef->addRow(ckbEndTag = new QCheckBox(gbElement));
    // The caption takes a row of its own and the list spans the next one, giving it the full width
    // of the group.
    ef->addRow(caption("lbContent", lbContent = new QListWidget(gbElement)));
    ef->addRow(lbContent);
    gbAttribute = new QGroupBox(version);
    gbAttribute->setObjectName(QStringLiteral("gbAttribute"));
    auto *af = new QFormLayout(gbAttribute);
    af->addRow(caption("lbAttrType"), edAttrType = new QLineEdit(gbAttribute));
    af->addRow(caption("lbNotations"), edNotations = new QLineEdit(gbAttribute));
    af->addRow(caption("lbDefault"), edDefault = new QLineEdit(gbAttribute));
    af->addRow(caption("lbValues", lbValues = new QListWidget(gbAttribute)));
    af->addRow(lbValues);
    for (QLineEdit *e : {edElemType, edAttrType, edNotations, edDefault})
        e->setReadOnly(true);
    ckbStartTag->setObjectName(QStringLiteral("ckbStartTag"));
    ckbEndTag->setObjectName(QStringLiteral("ckbEndTag"));
    // Shown, not edited: the flags belong to the DTD.
    for (QCheckBox *c : {ckbStartTag, ckbEndTag}) {
        // Without mouse input and focus the boxes cannot be toggled by the user, yet they are not
        // greyed out as disabled ones would be.
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
    }
    details->addWidget(gbElement, 1);
    details->addWidget(gbAttribute, 1);
    body->addLayout(details, 1);
    gl->addLayout(body, 1);
    tabs->addTab(validation, QString());
    tabs->addTab(version, QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);

    // The activated signal comes only from the user's choice, also when the same entry is picked
    // again, which LoadDTD treats as a request to reread. Code that calls setCurrentIndex has to
    // call LoadDTD itself.
    connect(cbHTMLVersion, &QComboBox::activated, this, [this] { LoadDTD(); });
    connect(custom, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, m_st.text(QStringLiteral("odCustomDTD")),
                                                          ValidatorState().Options.CustomDTDDir,
                                                          m_st.text(QStringLiteral("DtdFilter")));
        if (path.isEmpty())
            return;
        // The folder is remembered for the next dialog even when the file is then refused; it
        // reaches the ini file with the next save.
        ValidatorState().Options.CustomDTDDir = QFileInfo(path).absolutePath();
        if (AddCustomDTD(path))
            LoadDTD();
    });
    connect(tvDTD, &QTreeWidget::currentItemChanged, this, [this] { ShowNode(); });
    // The tabs, the buttons and two of the group boxes are locals of the constructor, out of
    // ApplyLanguage's reach, so the handler captures them and sets their texts here.
    FollowLanguage(this, [this, tabs, quick, complete, custom, standard, extended] {
        ApplyLanguage();
        tabs->setTabText(0, m_st.text(QStringLiteral("tsValidation")));
        tabs->setTabText(1, m_st.text(QStringLiteral("tsVersion")));
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{quick, complete, custom})
            b->setText(m_st.text(b->objectName()));
        for (QGroupBox *g : {standard, extended, gbElement, gbAttribute})
            g->setTitle(m_st.text(g->objectName()));
    });
    // Comes last because it fills the combo, the check boxes and the tree, which must all exist by
    // then.
    LoadOptions();
}

TfrmValOptions::~TfrmValOptions()
{
    // The tree empties itself as it goes; the details beside it may be gone by then.
    tvDTD->disconnect(this);
    // A page created later has put itself in g_page, and its pointer must survive this one's end.
    if (g_page == this)
        g_page = nullptr;
}

void TfrmValOptions::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    for (QCheckBox *c : {ckbTagName, ckbBraces, ckbAttribs, ckbDispos, ckbEndTags, ckbStartTag, ckbEndTag})
        c->setText(m_st.text(c->objectName()));
    for (QLabel *l : std::as_const(m_captions))
        l->setText(m_st.text(l->objectName()));
    // The figures below the tree are texts of the table too.
    lbTags->setText(m_st.text(QStringLiteral("IDS_0")).arg(tvDTD->topLevelItemCount()));
    // Fills the details again for the current row, which also renews the attribute count in the
    // new language.
    ShowNode();
}

// Keeps combo row i equal to source i, which lets the row serve as the index for Select. Clearing
// loses the current choice, so the callers set it again afterwards.
void TfrmValOptions::FillCombo()
{
    const TDtdSources &s = ValidatorState().Sources;
    cbHTMLVersion->clear();
    for (int i = 0; i < s.Count(); ++i)
        cbHTMLVersion->addItem(s.Name(i));
}

// Discards option changes that were not saved, since Restore replaces the shared options with
// those of the ini file.
void TfrmValOptions::LoadOptions()
{
    TValidatorState &state = ValidatorState();
    state.Restore();
    const TValidatorOptions &o = state.Options;
    ckbTagName->setChecked(o.TagName);
    ckbBraces->setChecked(o.Braces);
    ckbAttribs->setChecked(o.Attribs);
    ckbDispos->setChecked(o.Dispos);
    ckbEndTags->setChecked(o.EndTags);
    FillCombo();
    // Select has already settled any fallback, so Loaded is the row to show. LoadDTD then finds
    // the row equal to Loaded and reads the DTD afresh while building the tree.
    cbHTMLVersion->setCurrentIndex(state.Loaded);
    LoadDTD();
}

bool TfrmValOptions::SaveOptions()
{
    TValidatorOptions &o = ValidatorState().Options;
    o.TagName = ckbTagName->isChecked();
    o.Braces = ckbBraces->isChecked();
    o.Attribs = ckbAttribs->isChecked();
    o.Dispos = ckbDispos->isChecked();
    o.EndTags = ckbEndTags->isChecked();
    // Saved by name, which Restore resolves to an index again.
    o.HTMLVersion = cbHTMLVersion->currentText();
    return ValidatorState().Save();
}

// Returns false after telling the user when the file is refused, with the combo left as it was. On
// success the caller still has to call LoadDTD, as setting the row does not load anything.
bool TfrmValOptions::AddCustomDTD(const QString &Path)
{
    QString error;
    if (!ValidatorState().Sources.AddCustomDTD(Path, &error)) {
        showError(m_st.text(QStringLiteral("CustomRefused")).arg(Path));
        return false;
    }
    FillCombo();
    // Row 3 is where the custom DTD is expected. If 3 is already loaded, a second custom file
    // leaves the row equal to Loaded, and LoadDTD's reset to -1 makes Select read the new text.
    cbHTMLVersion->setCurrentIndex(3);
    return true;
}

void TfrmValOptions::LoadDTD()
{
    TValidatorState &state = ValidatorState();
    if (cbHTMLVersion->currentIndex() == state.Loaded)
        state.Loaded = -1; // chosen again: read afresh (a custom file may have changed)
    state.Select(cbHTMLVersion->currentIndex());
    tvDTD->clear();
    const TElemList &list = state.Model.Elements();
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < list.Count(); ++i) {
        const TElemDef *e = list.ItemAt(i);
        auto *item = new QTreeWidgetItem({QString::fromStdString(e->Name)});
        // An element's row holds its index in the model, and an attribute's row its index within
        // that element. Both are meaningful only for the DTD the tree was built from.
        item->setData(0, Qt::UserRole, i);
        for (int a = 0; a < e->Count(); ++a) {
            auto *child = new QTreeWidgetItem(item, {QString::fromStdString(e->ItemAt(a)->Name)});
            child->setData(0, Qt::UserRole, a);
        }
        items << item;
    }
    // The finished items go in together, so the view is updated once instead of for every element;
    // the tree owns them from here on.
    tvDTD->addTopLevelItems(items);
    lbTags->setText(m_st.text(QStringLiteral("IDS_0")).arg(list.Count()));
    lbAttributes->setText(m_st.text(QStringLiteral("IDS_2")).arg(0));
}

void TfrmValOptions::ShowNode()
{
    // Everything is emptied first, so each early return below leaves blank details instead of
    // those of the row shown before.
    for (QLineEdit *e : {edElemType, edAttrType, edNotations, edDefault})
        e->clear();
    for (QCheckBox *c : {ckbStartTag, ckbEndTag})
        c->setChecked(false);
    lbContent->clear();
    lbValues->clear();
    lbAttributes->setText(m_st.text(QStringLiteral("IDS_2")).arg(0));
    QTreeWidgetItem *item = tvDTD->currentItem();
    if (!item)
        return;
    const TElemList &list = ValidatorState().Model.Elements();
    // The tree has two levels: a row with a parent is an attribute, one without is an element. For
    // the attribute row holding 2 under the element row holding 5, the element is ItemAt(5) and
    // the attribute is that element's ItemAt(2).
    QTreeWidgetItem *elementItem = item->parent() ? item->parent() : item;
    const TElemDef *e = list.ItemAt(elementItem->data(0, Qt::UserRole).toInt());
    if (!e)
        return;
    // An attribute shows beside it the element it belongs to.
    std::vector<std::string> names;
    // The remainder keeps the index inside the four-entry table: a value of 5 would show entry 1
    // instead of reading past the end.
    edElemType->setText(QString::fromLatin1(kElemTypes[e->ElemType % 4]));
    ckbStartTag->setChecked(e->StartTagRequired);
    ckbEndTag->setChecked(e->EndTagRequired);
    e->ContentNames(names);
    for (const std::string &n : names)
        lbContent->addItem(QString::fromStdString(n));
    lbAttributes->setText(m_st.text(QStringLiteral("IDS_2")).arg(e->Count()));
    // For an element's own row this is null, and the attribute group stays blank.
    const TAttrDef *a = item->parent() ? e->ItemAt(item->data(0, Qt::UserRole).toInt()) : nullptr;
    if (!a)
        return;
    edAttrType->setText(QString::fromLatin1(kAttrTypes[a->AttrType % 11]));
    edNotations->setText(QString::fromStdString(a->Notations));
    edDefault->setText(QString::fromLatin1(kDefaults[a->DefaultType % 4]));
    // The vector still holds the element's content names from above, which must not appear among
    // the attribute's values.
    names.clear();
    a->ValueNames(names);
    for (const std::string &n : names)
        lbValues->addItem(QString::fromStdString(n));
}

} // namespace vt
