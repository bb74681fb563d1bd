#include "apps/desktop/src/shell/ShellHost.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/shell/AppTopBar.h"
#include "apps/desktop/src/shell/LedgerShell.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace zp {

// A page as its factory made it; the widgets live in the ledger.
struct ShellHost::Kept {
    QString key;
    QPointer<QWidget> page;
    QPointer<QWidget> header;
    std::vector<RailPanelSource> panels;
    bool keyHints = true;
    std::function<void(const QString&)> reopened;
};

namespace {

// Notes whether the key now being matched against the shortcuts came from the keypad: Qt
// sends it to the focused widget as a shortcut override first.
class KeypadWatch : public QObject {
public:
    using QObject::QObject;
    bool fromKeypad() const { return fromKeypad_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride)
            fromKeypad_ = static_cast<QKeyEvent*>(event)->modifiers() & Qt::KeypadModifier;
        return false;
    }

private:
    bool fromKeypad_ = false;
};

} // namespace

ShellHost::ShellHost(ProviderContainer& container, WindowControls& controls, const std::vector<PageEntry>& pages,
                     const QString& nav, QWidget* parent)
    : QWidget(parent), container_(container), table_(pages) {
    setObjectName(QStringLiteral("shell-host"));
    // Holds the focus for the shortcuts, but is never a stop of Tab.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new AppTopBar(controls, this);
    column->addWidget(topBar_);
    ledger_ = new LedgerShell(shellNavEntries(table_), this);
    column->addWidget(ledger_, 1);

    // Only the main row's digits switch pages. Qt tries a keypad key again without the keypad
    // flag (and the X11 keyboard offers a keypad key as the plain digit too), so the match
    // alone cannot tell them apart.
    auto* keypad = new KeypadWatch(this);
    qApp->installEventFilter(keypad);
    for (const PageEntry& entry : table_) {
        if (entry.shortcutDigit <= 0) continue;
        const auto key = Qt::Key(Qt::Key_0 + entry.shortcutDigit);
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this, keypad, target = QString::fromLatin1(entry.navId)] {
            if (!keypad->fromKeypad()) go(target);
        });
    }
    switchTo(nav);
}

ShellHost::~ShellHost() { qDeleteAll(pages_); }

QWidget* ShellHost::currentPage() const {
    const Kept* kept = pages_.value(shellPageFor(table_, nav_).navId);
    return kept ? kept->page : nullptr;
}

void ShellHost::onNavSelected(const QString& navId) {
    if (navId == nav_) return;
    switchTo(navId);
}

void ShellHost::go(const QString& navId) {
    if (navId == nav_) return;
    switchTo(navId);
    // A page that gets its focused field back keeps it (the shortcuts work from there too);
    // otherwise the host takes the focus, so they keep working.
    QTimer::singleShot(0, this, [self = QPointer<ShellHost>(this)] {
        if (!self || !self->isVisible()) return;
        QWidget* focused = self->window()->focusWidget();
        LedgerPaper* paper = self->ledger_->currentPaper();
        const bool pageHasIt = focused && paper && focused == paper->lastFocus && paper->isAncestorOf(focused);
        if (!pageHasIt) self->setFocus(Qt::ShortcutFocusReason);
    });
}

ShellHost::Kept& ShellHost::keptFor(const QString& navId) {
    const PageEntry& entry = shellPageFor(table_, navId);
    const QString key = QString::fromLatin1(entry.navId);
    Kept*& kept = pages_[key];
    if (kept && kept->page) {
        if (kept->reopened) kept->reopened(navId);
        return *kept;
    }
    delete kept;
    const PageContext context{container_,
                              [self = QPointer<ShellHost>(this)](const QString& id) {
                                  if (self) self->go(id);
                              },
                              navId};
    ShellPage made = entry.factory(context, ledger_);
    kept = new Kept{key, made.page, made.pinnedHeader, std::move(made.railPanels), made.keyHints,
                    std::move(made.reopened)};
    return *kept;
}

std::vector<ShellRailPanel> ShellHost::panelsOf(const Kept& kept) const {
    const AppLocalizations& l10n = l10nOf(ledger_);
    std::vector<ShellRailPanel> panels;
    for (const RailPanelSource& panel : kept.panels) panels.push_back(panel.in(l10n));
    return panels;
}

void ShellHost::switchTo(const QString& navId) {
    nav_ = navId;
    const Kept& kept = keptFor(navId);
    LedgerShellConfig config;
    config.content = kept.page;
    config.nav = nav_;
    config.pageKey = kept.key;
    config.onNavSelected = [self = QPointer<ShellHost>(this)](const QString& id) {
        if (self) self->onNavSelected(id);
    };
    config.pinnedHeader = kept.header;
    config.railPanels = panelsOf(kept);
    // The learning page has no shortcuts panel.
    if (!kept.keyHints) config.keyHints = std::vector<ShellKeyHint>{};
    ledger_->setConfig(std::move(config));
}

void ShellHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focusedOnce_) return;
    focusedOnce_ = true;
    setFocus(Qt::OtherFocusReason);
}

void ShellHost::changeEvent(QEvent* event) {
    // The pages relabel themselves; the rail panels' titles come from here.
    if (event->type() == QEvent::LanguageChange)
        if (const Kept* kept = pages_.value(shellPageFor(table_, nav_).navId)) ledger_->setRailPanels(panelsOf(*kept));
    QWidget::changeEvent(event);
}

} // namespace zp
