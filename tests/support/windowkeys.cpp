#include "support/windowkeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMutex>
#include <QRadioButton>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace vt::test {

namespace {

// Where a widget's own keys hold: shown and enabled in this window.
bool live(const QWidget *w, const QWidget *window)
{
    return w && w->window() == window && w->isVisible() && w->isEnabled();
}

// An Alt letter of a shown caption counts even while its control is greyed
// out: it holds as soon as the control is enabled (a proxy field once the
// proxy is switched on).
bool shown(const QWidget *w, const QWidget *window)
{
    return w && w->window() == window && w->isVisible();
}

QString describe(const QObject *o, const QString &text = {})
{
    QString out = QString::fromLatin1(o->metaObject()->className());
    if (!o->objectName().isEmpty())
        out += QLatin1Char(' ') + o->objectName();
    if (!text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(text);
    return out;
}

// The widget an action's key holds on in this window (the window itself for
// window-wide keys), or null when no shown, enabled place carries it: a menu
// carries it when the menu is reached from a shown menu bar or menu.
QWidget *actionScope(const QAction *a, QWidget *window, int depth = 0)
{
    if (depth > 8)
        return nullptr;
    const bool windowWide = a->shortcutContext() == Qt::WindowShortcut
                            || a->shortcutContext() == Qt::ApplicationShortcut;
    for (QObject *o : a->associatedObjects()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            if (actionScope(menu->menuAction(), window, depth + 1))
                return window;
        } else if (live(w, window)) {
            return windowWide ? window : w;
        }
    }
    return nullptr;
}

void addKeys(QList<WindowKey> &out, const QList<QKeySequence> &keys, const QObject *object, const QString &owner,
             QWidget *scope, bool mnemonic)
{
    for (const QKeySequence &key : keys) {
        if (!key.isEmpty())
            out.append({key, owner, object, scope, mnemonic});
    }
}

// Two keys meet when one holds wherever the other does.
bool overlap(const QWidget *a, const QWidget *b)
{
    return a == b || a->isAncestorOf(b) || b->isAncestorOf(a);
}

QtMessageHandler g_previousHandler = nullptr;
QStringList g_ambiguities;
QMutex g_ambiguitiesLock;

void ambiguityHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("Ambiguous shortcut"))) {
        QMutexLocker lock(&g_ambiguitiesLock);
        g_ambiguities << message;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

QList<WindowKey> LiveKeys(QWidget *window)
{
    QList<WindowKey> out;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        const bool mnemonic = b->shortcut() == QKeySequence::mnemonic(b->text());
        if (mnemonic ? shown(b, window) : live(b, window))
            addKeys(out, {b->shortcut()}, b, describe(b, b->text()), window, mnemonic);
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->buddy() && shown(l, window))
            addKeys(out, {QKeySequence::mnemonic(l->text())}, l, describe(l, l->text()), window, true);
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (shown(g, window))
            addKeys(out, {QKeySequence::mnemonic(g->title())}, g, describe(g, g->title()), window, true);
    }
    for (QTabBar *t : window->findChildren<QTabBar *>()) {
        if (!shown(t, window))
            continue;
        for (int i = 0; i < t->count(); ++i) {
            if (t->isTabVisible(i))
                addKeys(out, {QKeySequence::mnemonic(t->tabText(i))}, t, describe(t, t->tabText(i)), window, true);
        }
    }
    for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        if (!shown(bar, window))
            continue;
        for (QAction *a : bar->actions()) {
            if (a->isVisible())
                addKeys(out, {QKeySequence::mnemonic(a->text())}, a, QStringLiteral("menu \"%1\"").arg(a->text()),
                        window, true);
        }
    }

    // Actions: those the window owns and those its widgets show.
    QSet<QAction *> actions;
    for (QAction *a : window->findChildren<QAction *>())
        actions.insert(a);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        for (QAction *a : w->actions())
            actions.insert(a);
    }
    for (QAction *a : window->actions())
        actions.insert(a);
    for (QAction *a : std::as_const(actions)) {
        if (!a->isEnabled() || !a->isVisible() || a->shortcuts().isEmpty())
            continue;
        if (QWidget *scope = actionScope(a, window))
            addKeys(out, a->shortcuts(), a, describe(a, a->text()), scope, false);
    }
    for (QShortcut *s : window->findChildren<QShortcut *>()) {
        QWidget *parent = qobject_cast<QWidget *>(s->parent());
        if (!s->isEnabled() || !live(parent, window))
            continue;
        const bool windowWide = s->context() == Qt::WindowShortcut || s->context() == Qt::ApplicationShortcut;
        addKeys(out, s->keys(), s, describe(s), windowWide ? window : parent, false);
    }
    return out;
}

QStringList KeyClashes(QWidget *window, bool mnemonics)
{
    QList<WindowKey> keys = LiveKeys(window);
    if (!mnemonics)
        keys.removeIf([](const WindowKey &k) { return k.mnemonic; });
    QMap<QString, QList<const WindowKey *>> clashes;
    for (int i = 0; i < keys.size(); ++i) {
        for (int j = i + 1; j < keys.size(); ++j) {
            const bool same = keys[i].object == keys[j].object && keys[i].owner == keys[j].owner;
            if (same || keys[i].key != keys[j].key || !overlap(keys[i].scope, keys[j].scope))
                continue;
            QList<const WindowKey *> &owners = clashes[keys[i].key.toString()];
            for (const WindowKey *k : {&keys[i], &keys[j]}) {
                if (!owners.contains(k))
                    owners << k;
            }
        }
    }
    QStringList out;
    for (auto it = clashes.cbegin(); it != clashes.cend(); ++it) {
        QStringList owners;
        for (const WindowKey *k : it.value())
            owners << k->owner;
        out << it.key() + QStringLiteral(": ") + owners.join(QStringLiteral(" | "));
    }
    return out;
}

namespace {

void addMenuClashes(QStringList &out, const QList<QAction *> &items, const QString &title)
{
    QMap<QString, QStringList> letters;
    for (QAction *a : items) {
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (!a->isSeparator() && a->isVisible() && !key.isEmpty())
            letters[key.toString()] << a->text();
    }
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
        if (it.value().size() > 1)
            out << QStringLiteral("%1 in menu \"%2\": %3").arg(it.key(), title, it.value().join(QStringLiteral(" | ")));
    }
}

} // namespace

QList<WindowMenu> WindowMenus(QWidget *window)
{
    QList<WindowMenu> out;
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        if (!menu->parentWidget() || menu->parentWidget()->window() != window)
            continue; // a menu of another window that this one holds
        out.append({menu->title(), menu->actions()});
    }
    // Context menus made of a widget's own actions.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->contextMenuPolicy() == Qt::ActionsContextMenu && w->window() == window)
            out.append({describe(w), w->actions()});
    }
    return out;
}

QStringList MenuLetterClashes(QWidget *window)
{
    QStringList out;
    for (const WindowMenu &menu : WindowMenus(window))
        addMenuClashes(out, menu.items, menu.title);
    return out;
}

namespace {

// Whether a button draws its caption (an icon-only tool button shows its
// text only as a tooltip).
bool captionShown(const QAbstractButton *b)
{
    if (b->text().isEmpty())
        return false;
    const auto *tool = qobject_cast<const QToolButton *>(b);
    if (!tool || tool->icon().isNull())
        return true;
    Qt::ToolButtonStyle style = tool->toolButtonStyle();
    if (style == Qt::ToolButtonFollowStyle)
        style = Qt::ToolButtonStyle(tool->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, tool));
    return style != Qt::ToolButtonIconOnly;
}

// Buttons that Qt puts inside its own controls (a tab bar's scroll arrows, a
// table's corner, a line edit's clear button, a tool bar's extension).
bool partOfAControl(const QAbstractButton *b)
{
    if (b->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (QWidget *p = b->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QTabBar *>(p) || qobject_cast<QLineEdit *>(p) || qobject_cast<QAbstractSpinBox *>(p))
            return true;
    }
    const QByteArray cls = b->metaObject()->className();
    return cls == "QTableCornerButton" || cls == "QLineEditIconButton";
}

bool onlyCheckBoxes(const QGroupBox *group)
{
    const QList<QAbstractButton *> buttons = group->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    return std::all_of(buttons.cbegin(), buttons.cend(),
                       [](QAbstractButton *b) { return qobject_cast<QCheckBox *>(b) != nullptr; });
}

bool hasLetter(const QString &caption)
{
    return !QKeySequence::mnemonic(caption).isEmpty();
}

} // namespace

QStringList MissingLetters(QWidget *window)
{
    QStringList missing;
    bool anyLetter = false;
    const auto command = [&](bool letter, const QString &what) {
        anyLetter = anyLetter || letter;
        if (!letter)
            missing << QStringLiteral("no letter: ") + what;
    };
    // A tool button whose command is also an entry of one of the window's
    // menus has the entry's letter.
    QSet<const QAction *> inMenus;
    const QList<WindowMenu> menus = WindowMenus(window);
    for (const WindowMenu &menu : menus) {
        for (QAction *a : menu.items)
            inMenus.insert(a);
    }
    // A button (a "..." beside a path that is chosen, not typed) may take its
    // letter from the label that has it as buddy.
    QSet<const QWidget *> pressedByLabel;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->buddy() && hasLetter(l->text()))
            pressedByLabel.insert(l->buddy());
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!shown(b, window) || !captionShown(b) || partOfAControl(b) || pressedByLabel.contains(b)
            || b->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue; // (a box that only shows a value is no command)
        // Radio buttons are reached through their group's letter, then the
        // arrows; so are check boxes in a group of nothing but check boxes
        // (a set of like choices, such as tag names), then Tab.
        const auto *group = qobject_cast<QGroupBox *>(b->parentWidget());
        if (group && hasLetter(group->title())
            && (qobject_cast<QRadioButton *>(b) || (qobject_cast<QCheckBox *>(b) && onlyCheckBoxes(group))))
            continue;
        auto *tool = qobject_cast<QToolButton *>(b);
        if (tool && tool->defaultAction() && inMenus.contains(tool->defaultAction()))
            continue;
        command(hasLetter(b->text()), describe(b, b->text()));
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (shown(g, window) && g->isCheckable())
            command(hasLetter(g->title()), describe(g, g->title()));
    }
    for (const WindowMenu &menu : menus) {
        for (QAction *a : menu.items) {
            if (!a->isSeparator() && a->isVisible() && !a->text().isEmpty())
                command(hasLetter(a->text()),
                        QStringLiteral("menu \"%1\" item \"%2\"").arg(menu.title, a->text()));
        }
    }
    // Picture buttons that show a caption of their own.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString caption = w->property("caption").toString();
        if (w->inherits("vt::TGrafikButton") && shown(w, window) && !caption.isEmpty())
            command(hasLetter(caption), describe(w, caption));
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!shown(l, window) || l->textFormat() == Qt::RichText)
            continue;
        if (l->buddy())
            command(hasLetter(l->text()), describe(l, l->text()));
        else if (hasLetter(l->text()))
            missing << QStringLiteral("letter without a field: ") + describe(l, l->text());
    }
    for (const WindowKey &key : LiveKeys(window))
        anyLetter = anyLetter || key.mnemonic;
    return anyLetter ? missing : QStringList();
}

QList<QAbstractButton *> HelpButtons(QWidget *window)
{
    static const QStringList helpCaptions = {QStringLiteral("help"), QStringLiteral("hilfe"), QStringLiteral("aide")};
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!live(b, window))
            continue;
        auto *box = qobject_cast<QDialogButtonBox *>(b->parentWidget());
        const QString caption = captionShown(b) ? b->text() : b->toolTip();
        if ((box && box->buttonRole(b) == QDialogButtonBox::HelpRole)
            || helpCaptions.contains(QString(caption).remove(QLatin1Char('&')).trimmed().toLower()))
            out << b;
    }
    return out;
}

namespace {

void walkTabs(QWidget *within, QWidget *window, const QString &state,
              const std::function<void(const QString &)> &visit)
{
    // A tab widget on another one's page is walked from that page.
    const auto outermost = [within](QWidget *tabs) {
        for (QWidget *w = tabs->parentWidget(); w && w != within; w = w->parentWidget()) {
            if (qobject_cast<QTabWidget *>(w))
                return false;
        }
        return true;
    };
    for (QTabWidget *tabs : within->findChildren<QTabWidget *>()) {
        if (tabs->window() != window || !tabs->isVisible() || !outermost(tabs))
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            const QString here = state + QStringLiteral(" tab \"%1\"").arg(tabs->tabText(i));
            visit(here);
            walkTabs(tabs->widget(i), window, here, visit);
        }
        tabs->setCurrentIndex(was);
    }
}

} // namespace

void ForEachTabPage(QWidget *window, const std::function<void(const QString &state)> &visit)
{
    walkTabs(window, window, {}, visit);
}

AmbiguityWatch::AmbiguityWatch()
{
    QMutexLocker lock(&g_ambiguitiesLock);
    g_ambiguities.clear();
    g_previousHandler = qInstallMessageHandler(ambiguityHandler);
}

AmbiguityWatch::~AmbiguityWatch()
{
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

QStringList AmbiguityWatch::messages() const
{
    QMutexLocker lock(&g_ambiguitiesLock);
    return g_ambiguities;
}

} // namespace vt::test
