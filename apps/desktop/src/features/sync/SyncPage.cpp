/*
 * Builds the sync page once and then redraws it from one SyncPageState, which holds the data and
 * carries out the actions. An edit or a press calls the state, and when the state signals a
 * change, render() copies it back into the widgets and makes the list rows anew. The constructor
 * creates the controls mostly without captions, wires, styles and renders them, and queues the
 * load for the event loop. Changes of language or parent render again, so the captions follow the
 * string table in force. The WebDAV cards exchange data with the same state through callbacks in
 * both directions.
 */
#include "apps/desktop/src/features/sync/SyncPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/sync/SyncCard.h"
#include "apps/desktop/src/features/sync/SyncWebDavSection.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "apps/desktop/src/features/sync/SyncConflictList.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zp {

namespace {

const QString kColon = QStringLiteral(": ");
const QString kDash = QStringLiteral("—");

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Not aligned to the top (the page's stretch at the end keeps everything there): an aligned
// layout keeps the height it wants at its widest and squeezes what a narrow width wraps.
QVBoxLayout* columnOf(QWidget* w, int spacing) {
    // The layout installs itself on the widget, so the widget must not have one yet.
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignLeft);
    return column;
}

// A small outlined box of the overview row.
class OverviewBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(ThemeTokens::of(this).line);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole outline
        // inside the widget and on full pixels: a box 100 wide is drawn from 0.5 to 99.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

// A one-pixel rule between list entries.
class Divider : public QWidget {
public:
    // Nine pixels high with the rule at y = 4 leaves four empty pixels above it and four below.
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 4, width(), 1), ThemeTokens::of(this).lineSoft);
    }
};

// Empties a list column before it is filled again. It handles items that hold a widget or nothing;
// the rows are therefore whole widgets with their button lines inside, not layouts nested in the
// column.
void clearColumn(QVBoxLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        // Later: a row's own button may be what rebuilds the list.
        // Out of the tree at once, so lookups by key find only the new rows.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

// Without a notice the label is hidden and also emptied, so no old text stays in it.
void showNotice(ShellLabel* label, const std::optional<QString>& notice) {
    label->setVisible(notice.has_value());
    label->setText(notice.value_or(QString()));
}

// Writes only a text that differs, because setText() moves the cursor to the end and drops the
// selection and undo history. While the user types, the state already holds the same text and the
// field is left alone.
void syncField(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

} // namespace

// The state gets a function for the strings, not the strings themselves, so each lookup uses the
// table of the page's present parent and language. The function captures the page, which is sound
// because the page owns the state.
SyncPage::SyncPage(ProviderContainer& container, SyncPageNetwork network, QWidget* parent)
    : QWidget(parent),
      state_(std::make_unique<SyncPageState>(
          container, [this]() -> const AppLocalizations& { return l10nOf(this); }, std::move(network))) {
    setObjectName(QStringLiteral("sync-page"));
    auto* column = columnOf(this, 10);
    buildHeader(column);
    buildOverview(column);

    // Made before the builders below run, since card() and several of them use it as parent. One
    // widget around the cards also lets render() hide them together while loading.
    content_ = new QWidget(this);
    auto* body = columnOf(content_, 10);
    column->addWidget(content_);
    column->addStretch(1);

    buildChannelSwitch(body);
    buildDeviceCard(body);
    buildPasswordCard(body);
    buildDiscoverCard(body);
    buildPeersCard(body);
    buildWebDavCards(container, body);
    buildServerCard(body);
    buildConflictsCard(body);
    // Connects controls from several cards, so it has to follow the builders; the styling and the
    // first render after it need the finished controls as well.
    wireControls();

    restyleFields();
    render();
    QPointer<SyncPage> self(this);
    // Queued, so the load starts from the event loop once the constructor has returned, and not at
    // all if the page is gone by then.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) GuardedAction(QStringLiteral("sync.load")).run(self, [&] { self->state_->load(); });
        },
        Qt::QueuedConnection);
}

void SyncPage::buildHeader(QVBoxLayout* column) {
    title_ = text(QStringLiteral("sync-title"), &ThemeTokens::ink, 20, this, QFont::DemiBold);
    subtitle_ = text({}, &ThemeTokens::meta, 13, this);
    subtitle_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(subtitle_);

    loadingBox_ = new QWidget(this);
    auto* loading = columnOf(loadingBox_, 6);
    loadingBar_ = new QProgressBar(loadingBox_);
    loadingBar_->setObjectName(QStringLiteral("sync-loading"));
    // An empty range makes the bar a busy indicator, as the load reports no progress.
    loadingBar_->setRange(0, 0);
    loadingBar_->setTextVisible(false);
    loadingBar_->setFixedHeight(3);
    loadingText_ = text({}, &ThemeTokens::meta, 13, loadingBox_);
    loading->addWidget(loadingBar_);
    loading->addWidget(loadingText_);
    column->addWidget(loadingBox_);
}

void SyncPage::buildOverview(QVBoxLayout* column) {
    auto* overview = new QWidget(this);
    overview->setObjectName(QStringLiteral("sync-overview"));
    auto* flow = new FlowLayout(overview, 8, 8);
    // The order of these keys is a contract with render(), which fills the boxes by position from
    // its values and labels arrays. A box added or moved here needs the same change in both
    // arrays, or it shows another box's figure or reads past their end.
    for (const char* key : {"sync-overview-device", "sync-overview-credential", "sync-overview-server",
                            "sync-overview-peers", "sync-overview-conflicts"}) {
        auto* box = new OverviewBox(overview);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 5, 10, 5);
        row->setSpacing(6);
        OverviewItem item{text({}, &ThemeTokens::meta, 12.5, box), text(QString::fromLatin1(key), &ThemeTokens::ink, 12.5, box, QFont::Medium)};
        row->addWidget(item.label);
        row->addWidget(item.value);
        flow->addWidget(box);
        overview_.push_back(item);
    }
    column->addWidget(overview);
}

void SyncPage::buildChannelSwitch(QVBoxLayout* body) {
    // The chips are told apart by the keys "lan" and "webDav", which render() uses again for
    // captions and selection. The captions stay empty until then.
    channelSwitch_ = new ChipRow({{QStringLiteral("lan"), {}}, {QStringLiteral("webDav"), {}}}, {QStringLiteral("lan")},
                                 false,
                                 [this](const QSet<QString>& picked) {
                                     // A selection without "webDav" counts as the LAN view, an
                                     // empty one included.
                                     state_->setChannel(picked.contains(QStringLiteral("webDav")) ? SyncChannelView::webDav
                                                                                                   : SyncChannelView::lan);
                                 },
                                 content_);
    channelSwitch_->setObjectName(QStringLiteral("sync-channel-switch"));
    body->addWidget(channelSwitch_);
    loadError_ = text(QStringLiteral("sync-load-error"), &ThemeTokens::accentInk, 13, content_);
    body->addWidget(loadError_);
}

// This device.
void SyncPage::buildDeviceCard(QVBoxLayout* body) {
    auto* box = new QWidget;
    auto* c = columnOf(box, 6);
    deviceIdLine_ = text({}, &ThemeTokens::ink2, 13, box);
    machineCodeLine_ = text(QStringLiteral("sync-machine-code"), &ThemeTokens::ink2, 13, box);
    nameCaption_ = text({}, &ThemeTokens::meta, 12.5, box);
    nameField_ = new QLineEdit(box);
    nameField_->setObjectName(QStringLiteral("sync-display-name"));
    nameField_->setFixedWidth(280);
    saveName_ = new OutlineButton(QStringLiteral("sync-display-name-save"), {}, box);
    savedNotice_ = text(QStringLiteral("sync-saved-notice"), &ThemeTokens::ink2, 12.5, box);
    // The explicit list type is needed because labels and line edits have different pointer types
    // and no common one is deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{deviceIdLine_, machineCodeLine_, nameCaption_, nameField_}) c->addWidget(w);
    auto* line = buttonLine({saveName_, savedNotice_});
    c->addLayout(line);
    deviceCard_ = card(box);
    body->addWidget(deviceCard_);
}

// Device password.
void SyncPage::buildPasswordCard(QVBoxLayout* body) {
    auto* box = new QWidget;
    auto* c = columnOf(box, 6);
    passwordCaption_ = text({}, &ThemeTokens::meta, 12.5, box);
    passwordField_ = new QLineEdit(box);
    passwordField_->setObjectName(QStringLiteral("sync-password"));
    // Has to be set before the fields are styled: decorateSyncField() looks at the echo mode to
    // choose the obscuring dot.
    passwordField_->setEchoMode(QLineEdit::Password);
    passwordField_->setFixedWidth(280);
    passwordHint_ = text({}, &ThemeTokens::faint, 12, box);
    passwordNote_ = text({}, &ThemeTokens::meta, 12.5, box);
    passwordNote_->setWordWrap(true);
    setPassword_ = new OutlineButton(QStringLiteral("sync-password-submit"), {}, box);
    passwordNotice_ = text(QStringLiteral("sync-password-notice"), &ThemeTokens::ink2, 12.5, box);
    for (QWidget* w : std::initializer_list<QWidget*>{passwordCaption_, passwordField_, passwordHint_, passwordNote_})
        c->addWidget(w);
    c->addLayout(buttonLine({setPassword_, passwordNotice_}));
    passwordCard_ = card(box);
    body->addWidget(passwordCard_);
}

// Discover devices.
void SyncPage::buildDiscoverCard(QVBoxLayout* body) {
    auto* box = new QWidget;
    auto* c = columnOf(box, 6);
    scan_ = new OutlineButton(QStringLiteral("sync-scan"), {}, box);
    openPair_ = new OutlineButton(QStringLiteral("sync-pair-open"), {}, box);
    c->addLayout(buttonLine({scan_, openPair_}));
    scanNotice_ = text(QStringLiteral("sync-scan-notice"), &ThemeTokens::ink2, 12.5, box);
    pairNotice_ = text(QStringLiteral("sync-pair-notice"), &ThemeTokens::ink2, 12.5, box);
    c->addWidget(scanNotice_);
    c->addWidget(pairNotice_);
    // The found devices get a box and column of their own, so that clearing them leaves the
    // buttons and notices of this card in place.
    discoveredBox_ = new QWidget(box);
    discoveredColumn_ = columnOf(discoveredBox_, 4);
    c->addWidget(discoveredBox_);
    discoverCard_ = card(box);
    body->addWidget(discoverCard_);
}

// Paired devices.
void SyncPage::buildPeersCard(QVBoxLayout* body) {
    peersBox_ = new QWidget;
    peersColumn_ = columnOf(peersBox_, 4);
    peersCard_ = card(peersBox_);
    body->addWidget(peersCard_);
}

// The WebDAV channel's cards ("WebDAV server", "WebDAV devices"), between the paired devices and the local server.
void SyncPage::buildWebDavCards(ProviderContainer& container, QVBoxLayout* body) {
    webDavArea_ = new QWidget(content_);
    webDavArea_->setObjectName(QStringLiteral("sync-webdav-cards"));
    webDavSlot_ = columnOf(webDavArea_, 10);
    body->addWidget(webDavArea_);
    SyncPageState* s = state_.get();
    // The cards die with the page, so "still shown" is their own lifetime.
    webDav_ = new SyncWebDavSection(
        container,
        SyncWebDavContext{[s] { return s->deviceId(); }, [s] { return s->machineCode(); },
                          [s] { return s->deviceNameField().trimmed(); }, [] { return true; },
                          [s] { s->reloadPeers(); }},
        webDavArea_);
    webDavSlot_->addWidget(webDav_->serverCard());
    webDavSlot_->addWidget(webDav_->devicesCard());
    // The hooks are kept by the state, so they hold the section weakly and do nothing once it is
    // gone.
    QPointer<SyncWebDavSection> section = webDav_;
    auto q = [](const std::string& t) { return QString::fromStdString(t); };
    s->setWebDavHooks(SyncWebDavHooks{
        [section, q](const std::string& endpoint, const std::string& user) {
            if (section) section->fillFromStored(q(endpoint), q(user));
        },
        // Handing over no values only clears the settings notice.
        [section] {
            if (section) section->applyPairedSeed({}, {});
        },
        [section] { return section ? section->rememberedPassword().toStdString() : std::string(); }});
}

// Local server.
void SyncPage::buildServerCard(QVBoxLayout* body) {
    auto* box = new QWidget;
    auto* c = columnOf(box, 6);
    serverState_ = text(QStringLiteral("sync-server-state"), &ThemeTokens::ink, 13, box, QFont::Medium);
    serverPortLine_ = text(QStringLiteral("sync-server-port-line"), &ThemeTokens::ink2, 13, box);
    portCaption_ = text({}, &ThemeTokens::meta, 12.5, box);
    portField_ = new QLineEdit(box);
    portField_->setObjectName(QStringLiteral("sync-server-port"));
    portField_->setFixedWidth(140);
    // This is only a hint for on-screen keyboards. It does not reject other characters, so the
    // text that reaches the state need not be a number.
    portField_->setInputMethodHints(Qt::ImhDigitsOnly);
    serverToggle_ = new OutlineButton(QStringLiteral("sync-server-toggle"), {}, box);
    serverNotice_ = text(QStringLiteral("sync-server-notice"), &ThemeTokens::ink2, 12.5, box);
    for (QWidget* w : std::initializer_list<QWidget*>{serverState_, serverPortLine_, portCaption_, portField_}) c->addWidget(w);
    c->addLayout(buttonLine({serverToggle_, serverNotice_}));
    // A widget around the caption and the box, so that render() can show or hide the whole row
    // with one call.
    qrHostRow_ = new QWidget(box);
    auto* hostRow = new QHBoxLayout(qrHostRow_);
    hostRow->setContentsMargins(0, 0, 0, 0);
    qrHostCaption_ = text({}, &ThemeTokens::meta, 12.5, qrHostRow_);
    qrHost_ = new QComboBox(qrHostRow_);
    qrHost_->setObjectName(QStringLiteral("sync-qr-lan-host"));
    hostRow->addWidget(qrHostCaption_);
    hostRow->addWidget(qrHost_);
    hostRow->addStretch(1);
    c->addWidget(qrHostRow_);
    showQr_ = new OutlineButton(QStringLiteral("sync-pair-qr"), {}, box);
    c->addLayout(buttonLine({showQr_}));
    discoveryNotice_ = text(QStringLiteral("sync-discovery-notice"), &ThemeTokens::accentInk, 12.5, box);
    c->addWidget(discoveryNotice_);
    serverCard_ = card(box);
    body->addWidget(serverCard_);
}

void SyncPage::buildConflictsCard(QVBoxLayout* body) {
    conflictList_ = new SyncConflictList;
    conflictsCard_ = card(conflictList_);
    body->addWidget(conflictsCard_);
}

// Joins the controls to the state. The actions capture the bare state pointer, which the page
// owns; the page is captured too only where a dialog needs it as context or a control is read.
void SyncPage::wireControls() {
    SyncPageState* s = state_.get();
    // textEdited, unlike textChanged, is not sent for setText(). What render() writes into a field
    // is thus not reported back to the state as an edit.
    connect(nameField_, &QLineEdit::textEdited, this, [s](const QString& t) { s->setDeviceNameField(t); });
    connect(passwordField_, &QLineEdit::textEdited, this, [s](const QString& t) { s->setPasswordField(t); });
    connect(portField_, &QLineEdit::textEdited, this, [s](const QString& t) { s->setPortField(t); });
    // activated is sent for a choice by the user only, so setting the index in render() does not
    // change the chosen address.
    connect(qrHost_, &QComboBox::activated, this, [this, s](int i) { s->chooseQrAddress(qrHost_->itemText(i)); });
    onGuardedPress(saveName_, this, "sync.display-name", [s] { s->saveDisplayName(); });
    onGuardedPress(setPassword_, this, "sync.password", [s] { s->setPassword(); });
    onGuardedPress(scan_, this, "sync.scan", [s] { s->scan(); });
    onGuardedPress(openPair_, this, "sync.pair", [this, s] { s->openPairDialog(this); });
    onGuardedPress(serverToggle_, this, "sync.server", [s] { s->toggleServer(); });
    onGuardedPress(showQr_, this, "sync.pair-qr", [this, s] { s->openPairQr(this); });
    // Every change redraws the whole page, so an action need not know which widgets show its
    // result.
    connect(s, &SyncPageState::changed, this, [this] { render(); });
}

// The members are destroyed after this body runs. Cutting the connection first keeps a change
// signalled during the state's own destruction from calling render() on a page that is half gone.
SyncPage::~SyncPage() { disconnect(state_.get(), nullptr, this, nullptr); }

ShellLabel* SyncPage::text(const QString& key, TokenRole colour, double size, QWidget* parent, int weight) {
    return reviewLabel(key, colour, size, parent, weight);
}

SectionCard* SyncPage::card(QWidget* body) { return syncCard(body, content_); }

void SyncPage::changeEvent(QEvent* event) {
    // The captions are set in render(), so a new language needs nothing more. A palette change
    // touches only the fields, whose style sheets hold colours of the old theme.
    if (event->type() == QEvent::LanguageChange) render();
    else if (event->type() == QEvent::PaletteChange) restyleFields();
    QWidget::changeEvent(event);
}

bool SyncPage::event(QEvent* event) {
    // Built before it was placed: the string table and the theme are the new parent's.
    if (event->type() == QEvent::ParentChange) {
        restyleFields();
        render();
    }
    return QWidget::event(event);
}

void SyncPage::hideEvent(QHideEvent* event) {
    // Pages stay alive between visits, so hiding is how the user leaves this one: the server
    // and its responder end with the visit. A window that is hidden or minimised as a whole
    // has not left the page.
    QWidget* host = window();
    // When the page is itself the top-level window, window() returns the page, and hiding it does
    // not stop the server. Inside a host window the server stops only if that window is still
    // visible and not minimised, as when another page takes this one's place.
    if (host != this && host->isVisible() && !host->isMinimized() && state_->serverRunning()) state_->stopServer();
    QWidget::hideEvent(event);
}

void SyncPage::restyleFields() {
    // No hint text is passed, as each of these fields has a caption above it.
    for (QLineEdit* field : {nameField_, passwordField_, portField_}) decorateSyncField(field, {});
}

// Brings each control in line with the state, whatever it showed before, so it can be called at
// any time after construction and any number of times. It changes widgets and leaves the state's
// data as it is.
void SyncPage::render() {
    const AppLocalizations& l = l10nOf(this);
    const SyncPageState& s = *state_;
    const bool loading = s.loading();
    title_->setText(l.syncTitle());
    subtitle_->setText(l.syncSubtitle());
    loadingBox_->setVisible(loading);
    loadingText_->setText(l.syncLoadingText());
    // The cards are still filled in below while they are hidden, so they are up to date when
    // loading ends.
    content_->setVisible(!loading);

    // Same order as the keys in buildOverview() and the labels below: device, credential, server,
    // peers, conflicts.
    const QString values[] = {
        s.deviceId().empty() ? kDash : qs(s.deviceId()),
        s.credentialPresent() ? l.syncCredentialSet() : l.syncCredentialNotSet(),
        s.serverRunning() ? l.syncServerRunning() : l.syncServerStopped(),
        QString::number(s.peers().size()),
        QString::number(s.conflicts().size()),
    };
    const QString labels[] = {l.syncOverviewDevice(), l.syncOverviewCredential(), l.syncOverviewServer(),
                              l.syncOverviewPeers(), l.syncOverviewConflicts()};
    for (std::size_t i = 0; i < overview_.size(); ++i) {
        overview_[i].label->setText(labels[i]);
        // During loading all the boxes show a dash, so a count of 0 appears only when loading is
        // over.
        overview_[i].value->setText(loading ? kDash : values[i]);
    }

    // The channel decides which cards are seen: password, discovery and local server for LAN, the
    // WebDAV area otherwise. This device, the paired devices and the conflicts stay in both views.
    const bool lan = s.channel() == SyncChannelView::lan;
    channelSwitch_->setLabels({{QStringLiteral("lan"), l.syncChannelLan()}, {QStringLiteral("webDav"), l.syncChannelWebDav()}});
    channelSwitch_->setSelected({lan ? QStringLiteral("lan") : QStringLiteral("webDav")});
    showNotice(loadError_, s.loadError());

    deviceCard_->setTexts(l.syncThisDeviceTitle(), {});
    deviceIdLine_->setText(l.syncDeviceIdLabel() + kColon + qs(s.deviceId()));
    machineCodeLine_->setText(l.syncMachineCodeLabel() + kColon +
                              (s.machineCode().empty() ? l.syncMachineCodeMissing() : qs(s.machineCode())));
    nameCaption_->setText(l.syncDeviceNameLabel());
    // Each field is named for screen readers by the caption above it.
    nameField_->setAccessibleName(l.syncDeviceNameLabel());
    syncField(nameField_, s.deviceNameField());
    saveName_->setText(l.syncSave());
    // Notices are looked up by key, and the paired devices use their ids as keys in the same
    // lookup. The fixed keys "__saved__" and "__password__" must therefore never equal a peer id.
    showNotice(savedNotice_, s.notice("__saved__"));

    passwordCard_->setVisible(lan);
    passwordCard_->setTexts(l.syncDevicePasswordTitle(), {});
    passwordCaption_->setText(l.syncPasswordLabel());
    passwordField_->setAccessibleName(l.syncPasswordLabel());
    syncField(passwordField_, s.passwordField());
    passwordHint_->setText(l.syncPasswordHint());
    passwordNote_->setText(l.syncPasswordNote());
    setPassword_->setText(s.credentialPresent() ? l.syncChangePassword() : l.syncSetPassword());
    showNotice(passwordNotice_, s.notice("__password__"));

    discoverCard_->setVisible(lan);
    discoverCard_->setTexts(l.syncDiscoverTitle(), {});
    scan_->setText(s.scanning() ? l.syncScanning() : l.syncScanButton());
    // Off during a scan, so a second one cannot be started from here before the first ends.
    scan_->setEnabled(!s.scanning());
    openPair_->setText(l.syncPairDevice());
    showNotice(scanNotice_, s.scanNotice());
    showNotice(pairNotice_, s.pairNotice());
    renderDiscovered();

    peersCard_->setTexts(l.syncPairedDevicesTitle(), {});
    renderPeers();

    webDavArea_->setVisible(!lan);

    serverCard_->setVisible(lan);
    serverCard_->setTexts(l.syncLocalServerTitle(), {});
    serverState_->setText(s.serverRunning() ? l.syncServerRunning() : l.syncServerStopped());
    serverPortLine_->setVisible(s.serverRunning());
    // The text is set even while the server is stopped, but the line is then hidden, so the port
    // is seen only for a running server.
    serverPortLine_->setText(l.syncPortLabel() + kColon + QString::number(s.serverPort()));
    portCaption_->setText(l.syncPortLabel());
    portField_->setAccessibleName(l.syncPortLabel());
    syncField(portField_, s.portField());
    serverToggle_->setText(s.serverRunning() ? l.syncStopServer() : l.syncStartServer());
    // Off while the server is starting, so a second press cannot reach the state halfway through.
    serverToggle_->setEnabled(!s.serverStarting());
    showNotice(serverNotice_, s.serverNotice());
    // With one address there is nothing to choose. The box is filled all the same, and its first
    // entry is the current one.
    qrHostRow_->setVisible(s.lanAddresses().size() > 1);
    qrHostCaption_->setText(l.syncQrAddressLabel());
    {
        QStringList items;
        for (const QString& a : s.lanAddresses()) items << a;
        QStringList shown;
        for (int i = 0; i < qrHost_->count(); ++i) shown << qrHost_->itemText(i);
        // The entries are replaced only if the list differs from what is shown. Page renders are
        // frequent, and clearing the box each time would disturb a user who is choosing from it.
        if (shown != items) {
            qrHost_->clear();
            qrHost_->addItems(items);
        }
        const int chosen = items.indexOf(s.chosenAddress());
        // With two addresses and the second chosen the index is 1. A chosen address that is not in
        // the list gives -1, which becomes 0, the first entry; an empty list keeps -1, no
        // selection.
        qrHost_->setCurrentIndex(items.isEmpty() ? -1 : std::max(chosen, 0));
    }
    showQr_->setText(l.syncShowQr());
    showQr_->setEnabled(!s.qrBusy());
    showNotice(discoveryNotice_, s.discoveryNotice());

    conflictsCard_->setTexts(l.syncConflictsTitle(), {});
    conflictList_->setConflicts(s.conflicts());

    // The new captions can need another width, so the layouts are told to ask these buttons for
    // their size again.
    for (auto* b : {saveName_, setPassword_, scan_, openPair_, serverToggle_, showQr_}) b->updateGeometry();
}

// Makes the rows anew on each render instead of matching old rows to new peers. Pointers to row
// widgets must therefore not be kept beyond one render.
void SyncPage::renderPeers() {
    clearColumn(peersColumn_);
    const AppLocalizations& l = l10nOf(this);
    const SyncPageState& s = *state_;
    if (s.peers().empty()) {
        auto* none = text(QStringLiteral("sync-no-peers"), &ThemeTokens::meta, 13, peersBox_);
        none->setText(l.syncNoPeers());
        peersColumn_->addWidget(none);
        return;
    }
    // One sync at a time: while any peer is syncing, the sync button of each row is off. With
    // peers A, B and C and B running, B's button reads as syncing and all three are disabled, but
    // the remove buttons stay on.
    const bool anySyncing = !s.syncingPeer().empty();
    for (const SyncPeerRow& peer : s.peers()) {
        const QString id = qs(peer.id);
        auto* row = new QWidget(peersBox_);
        row->setObjectName(QStringLiteral("sync-peer-") + id);
        auto* c = columnOf(row, 3);
        auto* name = text(QStringLiteral("sync-peer-name-") + id, &ThemeTokens::ink, 15, row, QFont::DemiBold);
        // A peer without a name is shown by its id, so the heading is not left blank.
        name->setText(peer.displayName.empty() ? id : qs(peer.displayName));
        auto* code = text({}, &ThemeTokens::ink2, 13, row);
        code->setText(l.syncMachineCodeLabel() + kColon + qs(peer.machineCode));
        // Protocol names, the same in both languages.
        auto* badge = text(QStringLiteral("sync-peer-badge-") + id, &ThemeTokens::accentInk, 12, row, QFont::Medium);
        // Only the exact value "webdav" gets the WebDAV badge; anything else is shown as LAN.
        badge->setText(peer.transport == "webdav" ? QStringLiteral("WebDAV") : QStringLiteral("LAN"));
        auto* last = text(QStringLiteral("sync-peer-last-") + id, &ThemeTokens::meta, 12.5, row);
        // A time of 0 stands for a peer that has not synced yet and is not formatted as a date.
        last->setText(peer.lastSyncAt == 0 ? l.syncNeverSynced() : formatSyncTime(peer.lastSyncAt));
        for (QWidget* w : std::initializer_list<QWidget*>{name, code, badge, last}) c->addWidget(w);
        auto* now = new OutlineButton(QStringLiteral("sync-now-") + id,
                                      s.syncingPeer() == peer.id ? l.syncSyncing() : l.syncNow(), row);
        now->setEnabled(!anySyncing);
        auto* remove = new OutlineButton(QStringLiteral("sync-remove-") + id, l.syncRemove(), row);
        c->addLayout(buttonLine({now, remove}));
        SyncPageState* state = state_.get();
        // The peer is captured by value. The action can change the state and so rebuild this list,
        // after which a reference into peers() might point at nothing.
        onGuardedPress(now, this, "sync.now", [state, peer] { state->syncPeer(peer); });
        onGuardedPress(remove, this, "sync.remove", [state, peer] { state->removePeer(peer); });
        // The result for this peer, found under its id and shown in its own row; without one no
        // label is made.
        if (auto notice = s.notice(peer.id)) {
            auto* n = text(QStringLiteral("sync-peer-notice-") + id, &ThemeTokens::ink2, 12.5, row);
            n->setWordWrap(true);
            n->setText(*notice);
            c->addWidget(n);
        }
        c->addWidget(new Divider(row));
        peersColumn_->addWidget(row);
    }
}

// Rebuilds the found devices in the same way as the peers, but an empty result leaves the box
// empty, without a line saying so.
void SyncPage::renderDiscovered() {
    clearColumn(discoveredColumn_);
    const AppLocalizations& l = l10nOf(this);
    SyncPageState* state = state_.get();
    for (const DiscoveredDevice& device : state_->discovered()) {
        const QString id = qs(device.deviceId);
        auto* row = new QWidget(discoveredBox_);
        row->setObjectName(QStringLiteral("sync-discovered-") + id);
        auto* c = columnOf(row, 3);
        // The rule comes first in these rows, not last as in the peer rows, because it also sets
        // the first device off from the buttons and notices above.
        c->addWidget(new Divider(row));
        auto* name = text({}, &ThemeTokens::ink, 14, row, QFont::Medium);
        name->setText(device.name.empty() ? id : qs(device.name));
        auto* code = text({}, &ThemeTokens::ink2, 13, row);
        code->setText(l.syncMachineCodeLabel() + kColon + qs(device.machineCode));
        auto* address = text(QStringLiteral("sync-discovered-address-") + id, &ThemeTokens::ink2, 13, row);
        // A port below 1 means that none is known, so the address stands alone; with port 8080 the
        // text ends in ":8080".
        address->setText(l.syncAddressLabel() + kColon + qs(device.address) +
                         (device.httpPort >= 1 ? QLatin1Char(':') + QString::number(device.httpPort) : QString()));
        for (QWidget* w : std::initializer_list<QWidget*>{name, code, address}) c->addWidget(w);
        // Pairing is offered only for a device with a usable port. The others get a line of text
        // in place of the button, so they are still listed.
        if (device.httpPort >= 1) {
            auto* pair = new OutlineButton(QStringLiteral("sync-discovered-pair-") + id, l.syncPair(), row);
            // The device is copied for the same reason as a peer: a new scan result may replace
            // the list while the dialog is open.
            onGuardedPress(pair, this, "sync.pair", [this, state, device] { state->openPairDialog(this, device); });
            c->addLayout(buttonLine({pair}));
        } else {
            auto* only = text(QStringLiteral("sync-discovery-only-") + id, &ThemeTokens::meta, 12.5, row);
            only->setWordWrap(true);
            only->setText(l.syncDiscoveryOnly());
            c->addWidget(only);
        }
        discoveredColumn_->addWidget(row);
    }
}

} // namespace zp
