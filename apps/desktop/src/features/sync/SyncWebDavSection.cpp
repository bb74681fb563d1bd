/*
 * Builds the server card and the devices card and ties them to one SyncWebDavState. Typing goes
 * from the fields into the state's setters and button presses start its actions; each changed()
 * signal then leads to render(), which copies values, notices and found codes back to the widgets.
 * Wording and field styling take a separate path, from an event filter on the server card to
 * relabel() and restyle(). The server card must exist before the state, and the state before the
 * connections.
 */
#include "apps/desktop/src/features/sync/SyncWebDavSection.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/sync/SyncCard.h"
#include "apps/desktop/src/foundation/dialogs/SyncWebDav.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zp {

namespace {

// Returns the body and hands its layout back through column, which the caller fills; the body owns
// that layout.
QWidget* cardBody(QVBoxLayout*& column) {
    auto* body = new QWidget;
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Not aligned to the top: an aligned layout keeps the height it wants at its widest, and at
    // a narrow width its wrapped lines squeezed the fields. A stretch at the end takes the rest.
    return body;
}

QLineEdit* field(const QString& key, bool obscured, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(key);
    edit->setMinimumWidth(360);
    if (obscured) {
        edit->setEchoMode(QLineEdit::Password);
        // Tells input methods that the text is sensitive and should not feed word prediction,
        // which the password echo mode alone only covers on screen.
        edit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    return edit;
}

// No value hides the label, so an absent notice takes no room in its column; the old text is
// cleared as well.
void showNotice(ShellLabel* label, const std::optional<QString>& text) {
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// setText() moves the cursor to the end and emits textChanged. Skipping equal text lets render()
// run while someone types in the middle of a field without moving the cursor.
void keepText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

} // namespace

SyncWebDavSection::SyncWebDavSection(ProviderContainer& container, SyncWebDavContext context, QWidget* parent)
    : QObject(parent) {
    QVBoxLayout* serverColumn = nullptr;
    QWidget* serverBody = cardBody(serverColumn);
    server_ = syncCard(serverBody, parent);
    server_->setObjectName(QStringLiteral("sync-webdav-server-card"));
    // The callback reads server_ each time it is called, so the state's messages use the string
    // table the server card has at that moment.
    state_ = std::make_unique<SyncWebDavState>(container, std::move(context),
                                               [this]() -> const AppLocalizations& { return l10nOf(server_); });

    auto label = [](QWidget* body, TokenRole colour = &ThemeTokens::ink2, double size = 13) {
        ShellLabel* l = reviewLabel({}, colour, size, body);
        l->setWordWrap(true);
        return l;
    };
    auto notice = [](const QString& key, QWidget* body) {
        ShellLabel* l = reviewLabel(key, &ThemeTokens::ink, 12.5, body);
        l->setWordWrap(true);
        // Notices start hidden and appear once render() finds a text for them in the state.
        l->hide();
        return l;
    };

    rootLabel_ = label(serverBody);
    root_ = field(QStringLiteral("sync-webdav-endpoint"), false, serverBody);
    userLabel_ = label(serverBody);
    user_ = field(QStringLiteral("sync-webdav-user"), false, serverBody);
    passwordLabel_ = label(serverBody);
    password_ = field(QStringLiteral("sync-webdav-password"), true, serverBody);
    passwordHint_ = label(serverBody, &ThemeTokens::meta, 12);
    save_ = new OutlineButton(QStringLiteral("sync-webdav-save"), {}, serverBody);
    test_ = new OutlineButton(QStringLiteral("sync-webdav-test"), {}, serverBody);
    help_ = new OutlineButton(QStringLiteral("sync-webdav-help"), {}, serverBody);
    settingsNotice_ = notice(QStringLiteral("sync-webdav-config-notice"), serverBody);
    testNotice_ = notice(QStringLiteral("sync-webdav-test-notice"), serverBody);
    for (QWidget* w : std::initializer_list<QWidget*>{rootLabel_, root_, userLabel_, user_, passwordLabel_, password_,
                                                      passwordHint_})
        serverColumn->addWidget(w);
    serverColumn->addLayout(buttonLine({save_, test_, help_}));
    serverColumn->addWidget(settingsNotice_);
    serverColumn->addWidget(testNotice_);
    serverColumn->addStretch();

    QVBoxLayout* devicesColumn = nullptr;
    QWidget* devicesBody = cardBody(devicesColumn);
    devices_ = syncCard(devicesBody, parent);
    devices_->setObjectName(QStringLiteral("sync-webdav-devices-card"));
    peerLabel_ = label(devicesBody);
    peer_ = field(QStringLiteral("sync-webdav-peer-code"), false, devicesBody);
    scan_ = new OutlineButton(QStringLiteral("sync-webdav-scan"), {}, devicesBody);
    manual_ = new OutlineButton(QStringLiteral("sync-webdav-manual"), {}, devicesBody);
    pairPasswordLabel_ = label(devicesBody);
    pairPassword_ = field(QStringLiteral("sync-webdav-pair-password"), true, devicesBody);
    pairPasswordHint_ = label(devicesBody, &ThemeTokens::meta, 12);
    pair_ = new OutlineButton(QStringLiteral("sync-webdav-pair"), {}, devicesBody);
    pairNotice_ = notice(QStringLiteral("sync-webdav-pair-notice"), devicesBody);
    scanNotice_ = notice(QStringLiteral("sync-webdav-scan-notice"), devicesBody);
    // The found codes get a container of their own, so renderFoundCodes() can empty its column
    // without touching the fixed widgets above.
    found_ = new QWidget(devicesBody);
    foundColumn_ = new QVBoxLayout(found_);
    foundColumn_->setContentsMargins(0, 0, 0, 0);
    foundColumn_->setSpacing(6);
    devicesColumn->addWidget(peerLabel_);
    devicesColumn->addWidget(peer_);
    devicesColumn->addLayout(buttonLine({scan_, manual_}));
    for (QWidget* w : std::initializer_list<QWidget*>{pairPasswordLabel_, pairPassword_, pairPasswordHint_})
        devicesColumn->addWidget(w);
    devicesColumn->addLayout(buttonLine({pair_}));
    devicesColumn->addWidget(pairNotice_);
    devicesColumn->addWidget(scanNotice_);
    devicesColumn->addWidget(found_);
    devicesColumn->addStretch();

    // The handlers below hold this raw pointer. That works because the destructor deletes the
    // cards, with their fields and buttons, before state_ goes.
    SyncWebDavState* s = state_.get();
    connect(root_, &QLineEdit::textChanged, this, [s](const QString& t) { s->setRootUrl(t); });
    connect(user_, &QLineEdit::textChanged, this, [s](const QString& t) { s->setUser(t); });
    connect(password_, &QLineEdit::textChanged, this, [s](const QString& t) { s->setPassword(t); });
    connect(peer_, &QLineEdit::textChanged, this, [s](const QString& t) { s->setPeerCode(t); });
    connect(pairPassword_, &QLineEdit::textChanged, this, [s](const QString& t) { s->setPairPassword(t); });
    onGuardedPress(save_, server_, "sync.webdav.save", [s] { s->saveConfig(); });
    onGuardedPress(test_, server_, "sync.webdav.test", [s] { s->testConnection(); });
    // Captures this so that server_ is read at the press and serves as the context the help opens
    // over.
    onGuardedPress(help_, server_, "sync.webdav.help", [this, s] { s->openHelp(server_); });
    onGuardedPress(scan_, devices_, "sync.webdav.scan", [s] { s->scanPeers(); });
    onGuardedPress(manual_, devices_, "sync.webdav.manual", [this, s] { s->openCodeDialog(devices_); });
    onGuardedPress(pair_, devices_, "sync.webdav.pair", [s] { s->pair(); });
    connect(s, &SyncWebDavState::changed, this, [this] { render(); });
    // One filter is enough: both cards are built under the same parent, and relabel() and
    // restyle() each treat the widgets of both.
    server_->installEventFilter(this);

    // The first fill is done by hand, since no event or changed() signal has arrived yet.
    relabel();
    render();
}

SyncWebDavSection::~SyncWebDavSection() {
    // Cut off first, so that no changed() signal can reach render() while the widgets it writes to
    // are being deleted.
    disconnect(state_.get(), nullptr, this, nullptr);
    // Null if the parent has already destroyed the card, and deleting null does nothing.
    delete server_.data();
    delete devices_.data();
}

QWidget* SyncWebDavSection::serverCard() const { return server_; }
QWidget* SyncWebDavSection::devicesCard() const { return devices_; }

// Only reacts to the events and passes them on, so the card still handles them itself.
bool SyncWebDavSection::eventFilter(QObject* watched, QEvent* event) {
    // Built before it was placed, the cards take the string table of their new parent.
    if (watched == server_ && (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange))
        relabel();
    // A theme switch reaches the cards as a new palette; the fields' style sheets hold the old colours.
    else if (watched == server_ && event->type() == QEvent::PaletteChange)
        restyle();
    return QObject::eventFilter(watched, event);
}

// Hands each field its current placeholder again, so a theme switch renews the styling and leaves
// the wording alone.
void SyncWebDavSection::restyle() {
    for (QLineEdit* edit : {root_, user_, password_, peer_, pairPassword_}) decorateSyncField(edit, edit->placeholderText());
}

// Sets all wording of both cards but leaves notices and field contents alone. It runs once from
// the constructor and then on each language or parent change of the server card.
void SyncWebDavSection::relabel() {
    const AppLocalizations& l = l10nOf(server_);
    if (auto* card = dynamic_cast<SectionCard*>(server_.data())) card->setTexts(l.syncWebDavServerTitle(), {});
    if (auto* card = dynamic_cast<SectionCard*>(devices_.data())) card->setTexts(l.syncWebDavDevicesTitle(), {});
    rootLabel_->setText(l.syncWebDavRootUrl());
    decorateSyncField(root_, QString::fromLatin1(kWebDavRootExample));
    userLabel_->setText(l.syncWebDavUser());
    decorateSyncField(user_, l.syncWebDavUser());
    passwordLabel_->setText(l.syncWebDavPassword());
    decorateSyncField(password_, l.syncWebDavPassword());
    passwordHint_->setText(l.syncWebDavPasswordHint());
    save_->setText(l.syncWebDavSave());
    test_->setText(l.syncWebDavTest());
    help_->setText(l.syncWebDavHelp());
    peerLabel_->setText(l.syncWebDavPeerCode());
    // A sample of the code's shape, the same in every language, like the example address for the
    // root field.
    decorateSyncField(peer_, QStringLiteral("ABCD-EFGH-IJKL-MNOP"));
    scan_->setText(l.syncWebDavScan());
    manual_->setText(l.syncWebDavManual());
    pairPasswordLabel_->setText(l.syncWebDavPairPassword());
    decorateSyncField(pairPassword_, l.syncWebDavPairPassword());
    pairPasswordHint_->setText(l.syncWebDavPairPasswordHint());
    pair_->setText(l.syncWebDavPair());
    // These buttons come and go with the scan results, so they are reached through the list that
    // renderFoundCodes() keeps.
    for (QAbstractButton* use : useButtons_) use->setText(l.syncWebDavUse());
    for (QAbstractButton* b : {save_, test_, help_, scan_, manual_, pair_}) b->updateGeometry();
}

// Brings the widgets in line with the whole state, whatever part of it changed, so the state need
// not say what it touched.
void SyncWebDavSection::render() {
    const SyncWebDavState& s = *state_;
    keepText(root_, s.rootUrl());
    keepText(user_, s.user());
    keepText(password_, s.password());
    keepText(peer_, s.peerCode());
    keepText(pairPassword_, s.pairPassword());
    // Help and the found codes' Use stay available while something runs.
    for (QAbstractButton* b : {save_, test_, scan_, manual_, pair_}) b->setEnabled(!s.busy());
    showNotice(settingsNotice_, s.settingsNotice());
    showNotice(testNotice_, s.testNotice());
    showNotice(pairNotice_, s.pairNotice());
    showNotice(scanNotice_, s.scanNotice());
    // The rows are rebuilt only when the list differs. Otherwise each notice or busy change would
    // replace the buttons and lose their keyboard focus.
    if (s.foundCodes() != shownCodes_) renderFoundCodes();
}

void SyncWebDavSection::renderFoundCodes() {
    // takeAt() hands the layout item to the caller, so it is deleted here; the widget inside is a
    // separate object and goes its own way.
    while (QLayoutItem* item = foundColumn_->takeAt(0)) {
        // A Use button may be the one whose press led here.
        if (QWidget* w = item->widget()) {
            // deleteLater() acts only once control is back in the event loop, so the old row is
            // hidden now to keep it from showing beside the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old buttons are about to die; left in the list, they would be used by the next
    // relabel().
    useButtons_.clear();
    shownCodes_ = state_->foundCodes();
    const AppLocalizations& l = l10nOf(server_);
    for (const QString& code : shownCodes_) {
        // Each code adds a rule and a row, so two codes give four items in the column.
        foundColumn_->addWidget(new RuleLine(found_));
        auto* row = new QWidget(found_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        ShellLabel* text = reviewLabel(QStringLiteral("sync-webdav-peer-") + code, &ThemeTokens::ink, 13.5, row);
        text->setText(code);
        auto* use = new OutlineButton(QStringLiteral("sync-webdav-use-") + code, l.syncWebDavUse(), row);
        useButtons_.push_back(use);
        SyncWebDavState* s = state_.get();
        // The code is captured by value, because shownCodes_ is replaced by the next scan.
        // pickPeer() emits changed() during the press, but the list is then unchanged and this row
        // stays.
        onGuardedPress(use, devices_, "sync.webdav.use", [s, code] { s->pickPeer(code); });
        line->addWidget(text);
        line->addWidget(use);
        line->addStretch(1);
        foundColumn_->addWidget(row);
    }
}

} // namespace zp
