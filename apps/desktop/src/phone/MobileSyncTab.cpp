/*
 * Finds devices on the local network, pairs with them by machine code, QR link or WebDAV, starts
 * sync runs and draws all of it. The state object holds the data, the field texts and the progress
 * flags; its methods emit changed, and the view answers by rendering from the state again. Input
 * goes the other way: edits write into the state's string members and presses call its methods.
 * Work that takes time runs as futures, whose ends are delivered only while the state lives. The
 * view connects and renders before it calls start, which queues the first loads.
 */
#include "apps/desktop/src/phone/MobileSyncTab.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/GuardedFuture.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/l10n/SyncFailureWords.h"
#include "apps/desktop/src/phone/MobileContactsPage.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/foundation/dialogs/SyncWebDav.h"
#include "apps/desktop/src/platform/DeepLinks.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/SyncLauncher.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"
#include "core_domain/Clock.h"
#include "core_sync/LocalSyncServer.h"
#include "core_sync/ScanPairLink.h"
#include "core_sync/SyncClient.h"
#include "core_sync/SyncRecords.h"
#include "core_sync/WebDavSession.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <system_error>

namespace zp {

namespace {

// What this device calls itself to the desktops it meets.
const char* const kPhoneName = "ZenPlot";

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The value of a finished future; its failure rethrown, one without a value as a failure.
template <class T> T valueOf(QFuture<T>& future) {
    // Asking a future without a value for its result is not allowed in Qt, so that case is split
    // off. waitForFinished rethrows a stored exception; when there is none, as after a cancel, the
    // runtime_error gives callers a failure to classify.
    if (future.resultCount() == 0) {
        future.waitForFinished();
        throw std::runtime_error("finished without a result");
    }
    return future.result();
}

// Runs done with the future's end while the state still exists. Qt asserts when the context of a
// continuation is gone by the time the future ends, so the application is the context and the
// pointer says whether anyone is left to tell.
template <class T, class F> void whenDone(QFuture<T> future, MobileSyncTabState* state, F done) {
    // The continuation takes the ended future and not its value, so it runs after a failure as
    // well, and done can find out which it was through valueOf.
    future.then(QCoreApplication::instance(),
                [self = QPointer<MobileSyncTabState>(state), done = std::move(done)](QFuture<T> ended) mutable {
                    if (self) done(ended);
                });
}

// The pairing failures of the shared classification, as the tab keeps them.
MobilePairFailure pairFailureOf(const std::exception_ptr& error) {
    // Three network causes fall together into offline because the tab has one wording for them.
    // Whatever has no case of its own becomes other.
    switch (classifySyncFailure(error)) {
    case SyncFailure::unreachable:
    case SyncFailure::timeout:
    case SyncFailure::refused: return MobilePairFailure::offline;
    case SyncFailure::badMachineCode: return MobilePairFailure::machineCode;
    case SyncFailure::badPassword: return MobilePairFailure::password;
    case SyncFailure::badVersion: return MobilePairFailure::version;
    default: return MobilePairFailure::other;
    }
}

// Three failures come from the tab's own checks and have fixed texts. The rest are mapped back to
// the shared classification, which chooses the wording for phone pairing. A timeout, for example,
// was stored as offline by pairFailureOf and reads here as unreachable.
MobileSyncTabState::Text pairFailureText(MobilePairFailure failure) {
    // The tab's own checks before any pairing runs.
    switch (failure) {
    case MobilePairFailure::noDevice: return &MobileSyncStrings::mobileSyncPickDevice;
    case MobilePairFailure::discoveryOnly: return &MobileSyncStrings::mobileSyncDiscoveryOnly;
    case MobilePairFailure::format: return &MobileSyncStrings::mobileSyncBadMachineCode;
    default: break;
    }
    const SyncFailure classified = failure == MobilePairFailure::offline       ? SyncFailure::unreachable
                                   : failure == MobilePairFailure::machineCode ? SyncFailure::badMachineCode
                                   : failure == MobilePairFailure::password    ? SyncFailure::badPassword
                                   : failure == MobilePairFailure::version     ? SyncFailure::badVersion
                                                                               : SyncFailure::other;
    return mobileSyncFailureWord(classified, SyncFailurePlace::phonePairing);
}

MobileSyncTabState::Text scanFailureText(std::optional<DiscoveryFailureKind> kind) {
    // The kind is wrapped in an exception again so that scan failures go through the same
    // classification as the others. No kind means that the scan failed with something other than a
    // DiscoveryException.
    const SyncFailure classified = kind ? classifySyncFailure(DiscoveryException(*kind, {})) : SyncFailure::other;
    return mobileSyncFailureWord(classified, SyncFailurePlace::phoneScan);
}

QString deviceAddress(const DiscoveredDevice& d) {
    // A port below 1 means the device announced none to connect to, so only the address is shown;
    // with port 8080 the text ends in ":8080".
    return d.httpPort >= 1 ? qs(d.address) + QLatin1Char(':') + QString::number(d.httpPort) : qs(d.address);
}

QString lastSyncText(const MobileSyncStrings& l, const std::optional<QDateTime>& lastRun, std::int64_t peerMillis) {
    // A run this process has seen wins over the time stored with the peer. A stored value of 0 or
    // less counts as never synced.
    if (lastRun) return l.mobileSyncLastSync(mobileSyncClock(*lastRun));
    if (peerMillis >= 1) return l.mobileSyncLastSync(mobileSyncClock(QDateTime::fromMSecsSinceEpoch(peerMillis)));
    return l.mobileSyncNeverSynced();
}

// A forward chevron: the mark of a device that is not the picked one.
class Chevron : public QWidget {
public:
    explicit Chevron(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(ThemeTokens::of(this).meta);
        pen.setWidthF(1.8);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(12, 9), QPointF(7, 14)}));
    }
};

enum class ButtonIcon { scan, sync };

// A small line drawing for a button: a magnifier over waves for the scan, two turning arrows
// for a sync.
QIcon buttonIcon(ButtonIcon kind, const QColor& color) {
    // 36 device pixels at a ratio of 2 give an 18 by 18 drawing area, and the coordinates below
    // are in those units. The icon stays sharp on high-density screens.
    QPixmap pixmap(36, 36);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color);
    pen.setWidthF(1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    if (kind == ButtonIcon::scan) {
        p.drawEllipse(QRectF(2.5, 2.5, 9, 9));
        p.drawLine(QPointF(10.5, 10.5), QPointF(15, 15));
        // drawArc takes sixteenths of a degree, counted counter-clockwise from three o'clock: this
        // arc starts at 30 degrees and spans 120.
        p.drawArc(QRectF(4.8, 4.8, 4.4, 4.4), 30 * 16, 120 * 16);
    } else {
        const QRectF box(3, 3, 12, 12);
        // The arcs run from 20 to 170 and from 200 to 350 degrees, which leaves two gaps of 30 for
        // the arrow heads. The second head is the first turned by half a circle about the centre
        // (9, 9): (12.2, 1.8) becomes (5.8, 16.2).
        p.drawArc(box, 20 * 16, 150 * 16);
        p.drawArc(box, 200 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({QPointF(12.2, 1.8), QPointF(14.9, 6.6), QPointF(10, 7)}));
        p.drawPolyline(QPolygonF({QPointF(5.8, 16.2), QPointF(3.1, 11.4), QPointF(8, 11)}));
    }
    return QIcon(pixmap);
}

// The selected peer's mark: a filled radio button; the others have an empty ring.
class RadioMark : public QWidget {
public:
    RadioMark(bool on, QWidget* parent) : QWidget(parent), on_(on) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen ring(on_ ? t.accentLine : t.lineStrong);
        ring.setWidthF(1.6);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // Ring and dot share the centre (9, 9) of the 18 px widget: 1.5 + 15 / 2 and 5 + 8 / 2
        // both give 9.
        p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
        if (!on_) return;
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentLine);
        p.drawEllipse(QRectF(5, 5, 8, 8));
    }

private:
    bool on_;
};

// A rounded card that runs its tap as a guarded action.
class TapCard : public QFrame {
public:
    TapCard(const QString& key, QWidget* view, std::function<void()> tap, QWidget* parent)
        : QFrame(parent), view_(view), tap_(std::move(tap)) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        // The selector names this card by its key, so the border and the background don't spread
        // to the labels inside it.
        mobile_ui::followTheme(this, [key](QWidget* w, const ThemeTokens& t) {
            w->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                 .arg(key, t.card.name(QColor::HexArgb), t.line.name(QColor::HexArgb)));
        });
    }
    void tap() {
        // The action is named after the card's key and runs on behalf of the view. With the view
        // gone the tap is dropped.
        if (view_) GuardedAction(objectName()).run(view_, tap_);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Counts only when the left button is let go inside the card, so sliding off it cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    QPointer<QWidget> view_;
    std::function<void()> tap_;
};

// Title and subtitle on the left, a mark on the right; the column is handed back for more lines.
QVBoxLayout* cardRows(TapCard* card, QWidget* mark, const QString& title, const QString& subtitle, bool markFirst) {
    // Colours are read once from the card's parent and not followed. The labels take their keys
    // from the card's object name, which therefore has to be set before this runs.
    const ThemeTokens& t = ThemeTokens::of(card->parentWidget());
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* name = mobile_ui::label(title, 15, t.ink, card, card->objectName() + QStringLiteral("-title"));
    name->setFont(mobile_ui::font(name, sansFamilies(), 15, QFont::DemiBold));
    column->addWidget(name);
    column->addWidget(mobile_ui::label(subtitle, 12, t.meta, card, card->objectName() + QStringLiteral("-line")));
    // Peers put their radio mark first, devices put theirs last. The text column takes all spare
    // width, so a trailing mark sits at the card's right edge.
    if (markFirst) row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
    if (!markFirst) row->addWidget(mark, 0, Qt::AlignVCenter);
    return column;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // The line is nothing but its background: auto fill paints the palette's Window colour, which
    // the theme callback sets.
    line->setAutoFillBackground(true);
    mobile_ui::followTheme(line, [](QWidget* w, const ThemeTokens& t) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, t.line);
        w->setPalette(p);
    });
    return line;
}

} // namespace

// Keeps ASCII letters and digits, raised to capitals, and drops everything else, so a code may be
// typed with dashes or spaces: "abcd-ef 23" becomes "ABCDEF23".
QString normalizeMobileMachineCode(const QString& text) {
    QString out;
    for (QChar c : text)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out.append(c.toUpper());
    return out;
}

// Accepts 16 characters from A to Z and 2 to 7, the Base32 alphabet, counted after normalizing.
// "ABCD-EFGH-IJKL-MNOP" passes with its dashes removed. At the character test only 0, 1, 8 and 9
// can still fail, as normalizing has dropped the other strangers.
bool isValidMobileMachineCode(const QString& text) {
    const QString code = normalizeMobileMachineCode(text);
    if (code.size() != 16) return false;
    for (QChar c : code)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('2') && c <= QLatin1Char('7'))))
            return false;
    return true;
}

// Local wall-clock time with two digits each, so five past nine reads "09:05". The date is not
// shown.
QString mobileSyncClock(const QDateTime& at) {
    const QTime t = at.toLocalTime().time();
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// Empty by default, and then scanLan goes through syncDeviceScannerProvider. A value set here
// reaches both the responder and the scan of tabs built afterwards, as it is read once at
// construction.
const StateProvider<std::optional<DiscoveryNetwork>> mobileSyncDiscoveryProvider{
    "mobileSyncDiscoveryProvider", [](Ref&) { return std::optional<DiscoveryNetwork>(); }};

namespace {

MobileSyncOptions withDiscoveryOf(ProviderContainer& container, MobileSyncOptions options) {
    // A network given in the options wins over the provider's.
    if (!options.discovery) options.discovery = container.read(mobileSyncDiscoveryProvider);
    return options;
}

} // namespace

MobileSyncTabState::MobileSyncTabState(ProviderContainer& container, MobileSyncOptions options, QObject* parent)
    : QObject(parent), container_(container), options_(withDiscoveryOf(container, std::move(options))),
      messenger_(options_.messenger ? *options_.messenger : container.read(mobilePlatformMessengerProvider)) {
    // This snapshot comes before listening because followRuns recognizes the end of a run by
    // comparing against it.
    runs_ = container_.read(syncRunStatusProvider);
    followRuns();
    // Asked before listening: the host answers on the same channel that then carries our handler.
    runLogged(QStringLiteral("mobile-sync-deep-link"), [&] { initialLink_ = readInitialDeepLink(messenger_); });
    QPointer<MobileSyncTabState> self(this);
    // Links arrive inside the host's call; they are taken up once that call has returned.
    listenDeepLink(
        [self](const std::string& link) {
            // The link is copied into the queued call, since the host's string is only passed by
            // reference. The inner check covers a state that goes away before the queue is served.
            QMetaObject::invokeMethod(
                self.data(), [self, link] { if (self) self->handleDeepLinkUri(link); }, Qt::QueuedConnection);
        },
        messenger_);
}

// Both outside sources are cut off here: the responder on the network first, then the handler on
// the messenger, which would otherwise keep a callback for a state that no longer exists.
MobileSyncTabState::~MobileSyncTabState() {
    stopDiscovery();
    stopListeningDeepLink(messenger_);
}

void MobileSyncTabState::start() {
    // Queued, so the constructor of the tab has finished before the first load. If the state is
    // destroyed earlier, Qt drops the call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            loadPeers();
            // A pairing made elsewhere (the desktop's server, a QR import) or a run's last-sync
            // time shows without a reload.
            container_.listen(syncPeersProvider, this, [this] { loadPeers(); });
            // Filled once by hand, then on each change, because listening alone reports only what
            // comes later.
            fillStoredWebDav();
            container_.listen(webDavConfigProvider, this, [this] { fillStoredWebDav(); });
            startDiscovery();
            // Comes last: a link opens a confirmation that holds this function until it is
            // answered, and by then the peers, the fields and the listeners are in place.
            consumeInitialDeepLink();
        },
        Qt::QueuedConnection);
}

std::string MobileSyncTabState::ownDeviceId() { return container_.read(syncEngineProvider)->localDeviceId(); }

void MobileSyncTabState::loadPeers() {
    // The desktop's sync page reads the same list; it follows the table by itself.
    if (!runLogged(QStringLiteral("mobile-sync-peers"), [&] {
            peers_ = container_.read(syncPeersProvider).value();
            // The first peer is chosen only while nothing is selected, so a reload keeps the
            // user's choice. A read that throws empties the list instead of leaving old rows, and
            // changed is emitted either way.
            if (!selectedPeerId_ && !peers_.empty()) selectedPeerId_ = peers_.front().id;
        }))
        peers_.clear();
    Q_EMIT changed();
}

// Falls back to the first peer when the remembered id is no longer in the list, so it is empty
// only when there are no peers. selectedPeerId_ itself is left as it is. The view's marks and
// syncNow both ask here and so agree on the peer.
std::optional<SyncPeerRow> MobileSyncTabState::selectedPeer() const {
    if (peers_.empty()) return std::nullopt;
    for (const auto& p : peers_)
        if (selectedPeerId_ && p.id == *selectedPeerId_) return p;
    return peers_.front();
}

void MobileSyncTabState::selectPeer(const std::string& peerId) {
    selectedPeerId_ = peerId;
    Q_EMIT changed();
}

void MobileSyncTabState::selectDevice(const DiscoveredDevice& device) {
    // A copy, so the choice outlasts a new scan that replaces devices_. Its code goes into the
    // shared field, and the following render puts it on screen.
    selectedDevice_ = device;
    machineCodeField = qs(device.machineCode);
    Q_EMIT changed();
}

void MobileSyncTabState::startDiscovery() {
    const bool started = runLogged(QStringLiteral("mobile-sync-discovery"), [&] {
        const std::string id = ownDeviceId();
        auto responder = buildLanDiscoveryResponder(id, kPhoneName, 0, localMachineCode(id),
                                                    options_.discovery.value_or(DiscoveryNetwork{}));
        // Started before it is stored, so responder_ holds only a responder whose start succeeded.
        // When anything here throws, the tab shows discovery as unavailable; scanning doesn't
        // depend on it.
        responder->start();
        responder_ = std::move(responder);
        discoveryUnavailable_ = false;
    });
    if (!started) {
        stopDiscovery();
        discoveryUnavailable_ = true;
    }
    Q_EMIT changed();
}

void MobileSyncTabState::stopDiscovery() {
    // Moved out first, so responder_ is empty even when stop fails, and a second call, such as the
    // destructor's, has nothing to do.
    std::unique_ptr<LanDiscoveryResponder> responder = std::move(responder_);
    if (!responder) return;
    runLogged(QStringLiteral("mobile-sync-discovery-stop"), [&] { responder->stop(); });
}

void MobileSyncTabState::consumeInitialDeepLink() {
    const std::optional<std::string> link = std::move(initialLink_);
    // Moving from an optional leaves it engaged, so it is reset explicitly; otherwise the same
    // link could be handled twice.
    initialLink_.reset();
    if (link) handleDeepLinkUri(*link);
}

void MobileSyncTabState::scanLan() {
    // One scan at a time. The flags of the previous scan are reset below, while its devices stay
    // listed until this one ends.
    if (scanning_) return;
    std::string own;
    // When the own id can't be read, own stays empty and the scan goes on without filtering this
    // device out.
    runLogged(QStringLiteral("mobile-sync-device-id"), [&] { own = ownDeviceId(); });
    scanning_ = true;
    scanned_ = false;
    scanFailed_ = false;
    scanFailureKind_.reset();
    Q_EMIT changed();
    // How long the scan collects answers: one and a half seconds.
    constexpr std::chrono::milliseconds window{1500};
    auto scan = startedFuture<std::vector<DiscoveredDevice>>([&] {
        if (options_.discovery) return discoverLanDevices(window, *options_.discovery);
        return container_.read(syncDeviceScannerProvider)(window);
    });
    whenDone(scan, this, [this, own](QFuture<std::vector<DiscoveredDevice>>& done) {
        // Everything done with the result lies inside caught, so a failed scan and an error while
        // taking up its devices both end in finishScanFailure, which also clears scanning_.
        // Without that the scan button would stay disabled.
        const std::exception_ptr failure = caught([&] {
            devices_ = withoutSelf(valueOf(done), own);
            scanning_ = false;
            scanned_ = true;
            Q_EMIT changed();
        });
        if (failure) finishScanFailure(failure);
    });
}

std::vector<DiscoveredDevice> MobileSyncTabState::withoutSelf(std::vector<DiscoveredDevice> devices,
                                                              const std::string& own) {
    // With an unknown own id nothing can be told apart, so the list is returned unchanged.
    if (own.empty()) return devices;
    std::erase_if(devices, [&](const DiscoveredDevice& d) { return d.deviceId == own; });
    return devices;
}

void MobileSyncTabState::finishScanFailure(std::exception_ptr error) {
    scanning_ = false;
    // A failed scan counts as scanned too, but scanFailed_ keeps the view from showing the hint
    // for an empty result beside the error.
    scanned_ = true;
    scanFailed_ = true;
    scanFailureKind_.reset();
    if (const auto discovery = thrownAs<DiscoveryException>(error)) scanFailureKind_ = discovery->kind();
    devices_.clear();
    Q_EMIT changed();
}

void MobileSyncTabState::pair() {
    if (pairing_) return;
    // Checked in this order, and the first failure is the one shown: a valid code with no device
    // picked gives noDevice, and a picked device with port 0 gives discoveryOnly. A new attempt
    // that passes clears the old failure.
    if (!isValidMobileMachineCode(machineCodeField)) pairFailure_ = MobilePairFailure::format;
    else if (!selectedDevice_) pairFailure_ = MobilePairFailure::noDevice;
    else if (selectedDevice_->httpPort < 1) pairFailure_ = MobilePairFailure::discoveryOnly;
    else pairFailure_.reset();
    if (pairFailure_) {
        Q_EMIT changed();
        return;
    }
    pairing_ = true;
    Q_EMIT changed();
    // Copied before the work starts, because another device may be picked while the pairing runs.
    const DiscoveredDevice device = *selectedDevice_;
    LanPairing lan;
    lan.displayName = kPhoneName;
    lan.peerName = device.name.empty() ? device.machineCode : device.name;
    lan.host = device.address;
    lan.port = device.httpPort;
    // Takes the code from the field and not from the device, so an edit made after picking counts.
    // The peer's name falls back to its machine code when it announced none.
    lan.machineCode = normalizeMobileMachineCode(machineCodeField).toStdString();
    lan.password = passwordField.toStdString();
    auto paired = startedFuture<PairOutcome>([&] { return container_.read(pairingServiceProvider)->pairWithPeer(lan); });
    whenDone(paired, this, [this](QFuture<PairOutcome>& done) {
        const std::exception_ptr failure = caught([&] {
            const PairOutcome outcome = valueOf(done);
            // The list is reloaded first, as loadPeers may select the first peer when none is
            // chosen; the new peer's id is then set over that.
            loadPeers();
            selectedPeerId_ = outcome.peer.id;
        });
        if (failure) pairFailure_ = pairFailureOf(failure);
        // Cleared after success and failure alike, and before the signal, so the render it causes
        // enables the button again.
        pairing_ = false;
        Q_EMIT changed();
    });
}

void MobileSyncTabState::handleDeepLinkUri(const std::string& link) {
    // A link that doesn't parse ends with a notice, before any question is asked or anything is
    // stored.
    const std::optional<ScanPairPayload> payload = parseScanPairUri(link);
    if (!payload) {
        qrNotice_ = &MobileSyncStrings::mobileSyncQrInvalid;
        Q_EMIT changed();
        return;
    }
    // The language the tab is shown in; the shared one when the tab hangs under no scope.
    const L10nScope* scope = dialogContext_ ? L10nScope::find(dialogContext_) : nullptr;
    const AppLocalizations& l = scope ? scope->localizations() : *container_.read(appLocalizationsProvider);
    ConfirmRequest ask{.message = l.mobileSyncQrConfirmBody(),
                       .title = l.mobileSyncQrTitle(),
                       .confirmLabel = l.mobileSyncQrConfirmOk(),
                       .cancelLabel = l.mobileSyncQrCancel(),
                       .confirmKey = QStringLiteral("mobile-sync-qr-confirm-ok"),
                       .cancelKey = QStringLiteral("mobile-sync-qr-cancel"),
                       .dialogKey = QStringLiteral("mobile-sync-qr-confirm")};
    QPointer<MobileSyncTabState> self(this);
    // The tab can be closed while the question is open, so self is tested before any member is
    // used again. A refusal changes nothing and leaves no notice.
    const bool yes = container_.read(dialogsProvider)->confirm(dialogContext_, ask);
    if (!self || !yes) return;
    PeerCredential credential{.peerDeviceId = payload->deviceId,
                              .machineCode = payload->machineCode,
                              .displayName = payload->name,
                              .host = payload->host,
                              .port = payload->port,
                              .sessionKey = payload->key,
                              .salt = payload->salt};
    SyncPeerRow stored;
    // Stores the peer from the link's own credential, without contacting it. A failure is logged
    // and shown as a notice, and the selection stays as it was.
    if (!runLogged(QStringLiteral("mobile-sync-qr-pair"), [&] {
            stored = container_.read(pairingServiceProvider)->upsertPeerFromCredential(credential);
        })) {
        qrNotice_ = &MobileSyncStrings::mobileSyncQrFailed;
        Q_EMIT changed();
        return;
    }
    loadPeers();
    // Has to come before syncNow, which syncs with the selected peer. If another run is going at
    // that moment, syncNow returns and the new peer is merely stored and selected.
    selectedPeerId_ = stored.id;
    qrNotice_.reset();
    Q_EMIT changed();
    syncNow();
}

void MobileSyncTabState::syncNow() {
    // Refuses while the shared status shows a run, including one started outside this tab.
    if (runs_.running()) return;
    const std::optional<SyncPeerRow> peer = selectedPeer();
    if (!peer) return;
    // The shared status reports the start and the end through followRuns.
    startSyncRun(container_, *peer);
}

std::optional<QDateTime> MobileSyncTabState::lastSyncAt() const {
    if (!runs_.lastSuccess) return std::nullopt;
    // The end of the last successful run, stored as milliseconds since the epoch. A failed run
    // doesn't move it.
    return QDateTime::fromMSecsSinceEpoch(runs_.lastSuccess->endedAt).toLocalTime();
}

void MobileSyncTabState::followRuns() {
    container_.listen(syncRunStatusProvider, this, [this] {
        const SyncRunStatus now = container_.read(syncRunStatusProvider);
        // Compared before runs_ is overwritten: a different lastRun means that a run has ended
        // since the last notice, while a mere start leaves it equal.
        const bool ended = now.lastRun != runs_.lastRun;
        runs_ = now;
        // The peer's last-sync time in its row follows the table; read it as a run ends.
        if (ended) loadPeers();
        else Q_EMIT changed();
    });
}

void MobileSyncTabState::fillStoredWebDav() {
    // The saved server address and account, as the desktop's page shows them; the passwords
    // are never stored. Each goes into its field only when it is not empty.
    const auto stored = container_.read(webDavConfigProvider);
    // A repeated notice with the same configuration stops here, so it can't overwrite what the
    // user has typed since. An error or a value not yet loaded also leaves the fields alone.
    if (stored.hasError() || !stored.valueOrPrevious() || stored.valueOrPrevious() == webDavShown_) return;
    webDavShown_ = *stored.valueOrPrevious();
    if (!webDavShown_->endpoint.empty()) webDavEndpointField = qs(webDavShown_->endpoint);
    if (!webDavShown_->remoteUser.empty()) webDavUserField = qs(webDavShown_->remoteUser);
    Q_EMIT changed();
}

void MobileSyncTabState::pairWebDav() {
    if (webDavPairing_) return;
    const std::optional<QUrl> root = parseWebDavRoot(webDavEndpointField);
    // The peer's code comes from the same field that pairing over the local network uses.
    const QString peerCode = machineCodeField.trimmed();
    // Address, code and pairing password are checked in this order, and the first one missing
    // gives the notice. The code passes either by its pattern or by having 16 characters once
    // normalized. User and account password may stay empty.
    if (!root) webDavNotice_ = &MobileSyncStrings::mobileSyncWebDavBadEndpoint;
    else if (!matchesMachineCodePattern(peerCode) && normalizeMachineCode(peerCode.toStdString()).size() != 16)
        webDavNotice_ = &MobileSyncStrings::mobileSyncBadMachineCode;
    else if (webDavPairPasswordField.isEmpty())
        webDavNotice_ = &MobileSyncStrings::mobileSyncWebDavPairPasswordMissing;
    else webDavNotice_.reset();
    if (webDavNotice_) {
        Q_EMIT changed();
        return;
    }
    webDavPairing_ = true;
    Q_EMIT changed();
    // These values are kept for the continuation, so the session is set up with what the pairing
    // used, even if the fields are edited meanwhile.
    const std::string rootText = root->toString().toStdString();
    const std::string user = webDavUserField.trimmed().toStdString();
    const std::string accountPassword = webDavPasswordField.toStdString();
    auto paired = startedFuture<PairOutcome>([&] {
        WebDavPairing request;
        request.rootUri = rootText;
        request.localMachineCode = localMachineCode(ownDeviceId());
        request.peerMachineCode = peerCode.toStdString();
        request.pairingPassword = webDavPairPasswordField.toStdString();
        request.remoteUser = user;
        // An empty password is left unset and not sent as an empty string.
        if (!accountPassword.empty()) request.remotePassword = accountPassword;
        request.displayName = kPhoneName;
        return container_.read(pairingServiceProvider)->pairOverWebDav(request);
    });
    whenDone(paired, this, [this, rootText, user, accountPassword](QFuture<PairOutcome>& done) {
        // Cleared first, since both the failing and the successful path end in a render that reads
        // it.
        webDavPairing_ = false;
        // The outcome isn't needed here; valueOf is called for the exception it throws when the
        // pairing failed. The typed passwords stay in place then, ready for another try.
        if (const std::exception_ptr failure = caught([&] { valueOf(done); })) {
            webDavNotice_ = mobileSyncFailureWord(classifySyncFailure(failure), SyncFailurePlace::phoneWebDavPairing);
            Q_EMIT changed();
            return;
        }
        // The password stays in this run's session only; the pairing stored the URL and account.
        runLogged(QStringLiteral("mobile-sync-webdav-session"),
                  [&] { container_.read(webDavSessionProvider)->configure(rootText, user, accountPassword); });
        webDavPairPasswordField.clear();
        webDavPasswordField.clear();
        webDavNotice_ = &MobileSyncStrings::mobileSyncWebDavPaired;
        // Empties the two password edits on screen, after their copies in the state. loadPeers
        // then emits changed, which brings up the success notice.
        Q_EMIT passwordsCleared();
        loadPeers();
    });
}

MobileSyncTab::MobileSyncTab(ProviderContainer& container, QWidget* parent, MobileSyncOptions options)
    : QWidget(parent), container_(container), state_(new MobileSyncTabState(container, std::move(options), this)) {
    setObjectName(QStringLiteral("mobile-sync-tab"));
    // Confirmations open over this tab and take their language from it.
    state_->setDialogContext(this);
    const ThemeTokens& t = ThemeTokens::of(parent);
    QVBoxLayout* column = mobile_ui::tabColumn(this, QStringLiteral("mobile-sync-page"), 10);
    QWidget* content = column->parentWidget();

    // Keeps a pointer to the string's getter and not its text, so the label can be filled again
    // after a language switch.
    auto textLabel = [&](Text text, double size, const QColor& color, const QString& key) {
        auto* l = mobile_ui::label({}, size, color, content, key);
        mobile_ui::followLanguage(l, [text](const AppLocalizations& al) { return (al.*text)(); });
        return l;
    };
    auto heading = [&](Text text) {
        auto* l = textLabel(text, 15, t.ink, {});
        l->setFont(mobile_ui::font(l, sansFamilies(), 15, QFont::DemiBold));
        return l;
    };
    auto* title = textLabel(&MobileSyncStrings::mobileSyncTitle, 22, t.ink, QStringLiteral("mobile-sync-title"));
    title->setFont(mobile_ui::font(title, sansFamilies(), 22, QFont::DemiBold));
    column->addWidget(title);
    column->addWidget(textLabel(&MobileSyncStrings::mobileSyncSubtitle, 12, t.meta, QStringLiteral("mobile-sync-subtitle")));
    discoveryError_ = textLabel(&MobileSyncStrings::mobileSyncDiscoveryUnavailable, 12, t.accentInk,
                                QStringLiteral("mobile-sync-discovery-error"));
    column->addWidget(discoveryError_);

    // Buttons whose text depends on progress are made empty; render writes the text and the
    // enabled state.
    scan_ = mobile_ui::button({}, QStringLiteral("mobile-sync-scan"), content);
    // Drawn in the ink of the theme shown, again after a switch.
    mobile_ui::followTheme(scan_, [](QWidget* w, const ThemeTokens& tokens) {
        static_cast<QPushButton*>(w)->setIcon(buttonIcon(ButtonIcon::scan, tokens.ink));
    });
    onGuardedPress(scan_, this, "mobile-sync-scan", [this] { state_->scanLan(); });
    column->addWidget(scan_);
    scanProgress_ = new QProgressBar(content);
    scanProgress_->setObjectName(QStringLiteral("mobile-sync-scan-progress"));
    // A range of 0 to 0 makes the bar a busy indicator, as a scan reports no percentage.
    scanProgress_->setRange(0, 0);
    scanProgress_->setTextVisible(false);
    scanProgress_->setFixedHeight(4);
    column->addWidget(scanProgress_);
    scanError_ = mobile_ui::label({}, 12, t.accentInk, content, QStringLiteral("mobile-sync-scan-error"));
    column->addWidget(scanError_);
    scanEmpty_ = textLabel(&MobileSyncStrings::mobileSyncScanEmpty, 12, t.meta, QStringLiteral("mobile-sync-empty"));
    column->addWidget(scanEmpty_);
    // An empty slot in the column: renderDevices puts a new box into it on each render. The peers
    // and the status have slots of the same kind.
    devicesLayout_ = new QVBoxLayout;
    column->addLayout(devicesLayout_);

    column->addWidget(divider(content));
    column->addWidget(heading(&MobileSyncStrings::mobileSyncPairTitle));
    column->addWidget(textLabel(&MobileSyncStrings::mobileSyncQrScanHint, 12, t.meta, QStringLiteral("mobile-sync-qr-hint")));
    qrNotice_ = mobile_ui::label({}, 12, t.accentInk, content, QStringLiteral("mobile-sync-qr-notice"));
    column->addWidget(qrNotice_);
    auto* code = field(column, content, QStringLiteral("mobile-sync-machine-code"),
                       &MobileSyncStrings::mobileSyncMachineCodeLabel, false, &MobileSyncTabState::machineCodeField);
    code->setPlaceholderText(QStringLiteral("ABCD-EFGH-IJKL-MNOP"));
    // Letters are entered as capitals.
    connect(code, &QLineEdit::textEdited, code, [code](const QString& text) {
        // Runs on textEdited, which setText doesn't emit, so the correction can't call itself.
        // setText also sends the cursor to the end, so its place is put back; otherwise typing in
        // the middle of a code would jump.
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int at = code->cursorPosition();
        code->setText(upper);
        code->setCursorPosition(at);
    });
    field(column, content, QStringLiteral("mobile-sync-password"), &MobileSyncStrings::mobileSyncPasswordLabel, true,
          &MobileSyncTabState::passwordField);
    pair_ = mobile_ui::button({}, QStringLiteral("mobile-sync-pair"), content);
    onGuardedPress(pair_, this, "mobile-sync-pair", [this] { state_->pair(); });
    column->addWidget(pair_);
    pairError_ = mobile_ui::label({}, 12, t.accentInk, content, QStringLiteral("mobile-sync-pair-error"));
    column->addWidget(pairError_);

    column->addWidget(divider(content));
    column->addWidget(heading(&MobileSyncStrings::mobileSyncPeersTitle));
    peersLayout_ = new QVBoxLayout;
    column->addLayout(peersLayout_);
    syncNow_ = mobile_ui::button({}, QStringLiteral("mobile-sync-now"), content);
    mobile_ui::followTheme(syncNow_, [](QWidget* w, const ThemeTokens& tokens) {
        static_cast<QPushButton*>(w)->setIcon(buttonIcon(ButtonIcon::sync, tokens.ink));
    });
    onGuardedPress(syncNow_, this, "mobile-sync-now", [this] { state_->syncNow(); });
    column->addWidget(syncNow_);
    statusLayout_ = new QVBoxLayout;
    column->addLayout(statusLayout_);

    column->addWidget(divider(content));
    column->addWidget(heading(&MobileSyncStrings::mobileSyncWebDavTitle));
    column->addWidget(
        textLabel(&MobileSyncStrings::mobileSyncWebDavHint, 12, t.meta, QStringLiteral("mobile-sync-webdav-hint")));
    auto* help = new QPushButton(content);
    help->setObjectName(QStringLiteral("sync-webdav-help"));
    help->setFlat(true);
    help->setCursor(Qt::PointingHandCursor);
    // A text button: flush with the hint above it.
    mobile_ui::followTheme(help, [](QWidget* w, const ThemeTokens& tokens) {
        w->setStyleSheet(
            QStringLiteral("#sync-webdav-help { border: none; padding: 4px 0; text-align: left; color: %1; }")
                .arg(tokens.accentInk.name(QColor::HexArgb)));
    });
    mobile_ui::followLanguage(help, [](const AppLocalizations& l) { return l.syncWebDavHelp(); });
    onGuardedPress(help, this, "mobile-sync-webdav-help",
                   [this] { container_.read(syncLauncherProvider)->webDavHelp(this, container_); });
    column->addWidget(help, 0, Qt::AlignLeft);
    auto* endpoint = field(column, content, QStringLiteral("mobile-sync-webdav-endpoint"),
                           &MobileSyncStrings::mobileSyncWebDavEndpointLabel, false,
                           &MobileSyncTabState::webDavEndpointField);
    endpoint->setPlaceholderText(QString::fromLatin1(kWebDavRootExample));
    field(column, content, QStringLiteral("mobile-sync-webdav-user"), &MobileSyncStrings::mobileSyncWebDavUserLabel,
          false, &MobileSyncTabState::webDavUserField);
    webDavPassword_ = field(column, content, QStringLiteral("mobile-sync-webdav-password"),
                            &MobileSyncStrings::mobileSyncWebDavPasswordLabel, true,
                            &MobileSyncTabState::webDavPasswordField);
    webDavPairPassword_ = field(column, content, QStringLiteral("mobile-sync-webdav-pair-password"),
                                &MobileSyncStrings::mobileSyncWebDavPairPasswordLabel, true,
                                &MobileSyncTabState::webDavPairPasswordField);
    webDavPair_ = mobile_ui::button({}, QStringLiteral("mobile-sync-webdav-pair"), content);
    onGuardedPress(webDavPair_, this, "mobile-sync-webdav-pair", [this] { state_->pairWebDav(); });
    column->addWidget(webDavPair_);
    webDavNotice_ = mobile_ui::label({}, 12, t.ink, content, QStringLiteral("mobile-sync-webdav-notice"));
    column->addWidget(webDavNotice_);
    column->addStretch();

    // Connected before start is called, so no change is missed. The direct render fills the empty
    // buttons and hides the unused lines for the first frame, before any signal has come.
    connect(state_, &MobileSyncTabState::changed, this, [this] { render(); });
    connect(state_, &MobileSyncTabState::passwordsCleared, this, [this] {
        webDavPassword_->clear();
        webDavPairPassword_->clear();
    });
    render();
    state_->start();
}

MobileSyncTab::~MobileSyncTab() {
    // The state goes with its children; nothing of this view is touched from then on.
    disconnect(state_, nullptr, this, nullptr);
}

// Builds a caption and an edit tied to one string member of the state, given as a pointer to
// member. Typing writes the member at once without a render; the entry in fields_ lets render
// carry changes the other way.
QLineEdit* MobileSyncTab::field(QVBoxLayout* into, QWidget* parent, const QString& key, Text label, bool hidden,
                                QString MobileSyncTabState::*value) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* caption = mobile_ui::label({}, 12, t.ink2, parent, key + QStringLiteral("-label"));
    mobile_ui::followLanguage(caption, [label](const AppLocalizations& al) { return (al.*label)(); });
    into->addWidget(caption);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(key);
    edit->setMinimumHeight(36);
    mobile_ui::followFieldColours(edit);
    if (hidden) edit->setEchoMode(QLineEdit::Password);
    // The field's own text, not the signal's: a capitalised edit reports its raw text last.
    connect(edit, &QLineEdit::textChanged, this, [this, edit, value] { state_->*value = edit->text(); });
    into->addWidget(edit);
    fields_.push_back({edit, value});
    return edit;
}

void MobileSyncTab::changeEvent(QEvent* event) {
    // Buttons, cards and notices get their text from render and don't follow the language by
    // themselves, so the view is rendered again.
    if (event->type() == QEvent::LanguageChange) render();
    QWidget::changeEvent(event);
}

// Brings the widgets in line with the state and can run at any time, also several times in a row.
// Fields are written only where they differ, which keeps the cursor in place while the user types
// and ends the round trip through textChanged.
void MobileSyncTab::render() {
    const AppLocalizations& l = L10nScope::of(this);
    const MobileSyncTabState& s = *state_;
    // A tap on a device writes the code field; fields follow the state only where it changed.
    for (auto [edit, value] : fields_)
        if (edit->text() != s.*value) edit->setText(s.*value);

    discoveryError_->setVisible(s.discoveryUnavailable());
    mobile_ui::setButtonText(scan_, s.scanning() ? l.mobileSyncScanning() : l.mobileSyncScan());
    scan_->setEnabled(!s.scanning());
    scanProgress_->setVisible(s.scanning());
    scanError_->setVisible(s.scanFailed());
    if (s.scanFailed()) scanError_->setText((l.*scanFailureText(s.scanFailureKind()))());
    // The hint needs a finished scan that didn't fail and found nothing, so it stays hidden before
    // the first scan.
    scanEmpty_->setVisible(s.scanned() && !s.scanFailed() && s.devices().empty());
    renderDevices(l);

    qrNotice_->setVisible(s.qrNotice().has_value());
    // The notice is an optional pointer to a string getter: one star opens the optional, the other
    // belongs to the member call on l. Storing the getter keeps the notice right after a language
    // switch.
    if (s.qrNotice()) qrNotice_->setText((l.**s.qrNotice())());
    mobile_ui::setButtonText(pair_, s.pairing() ? l.mobileSyncPairing() : l.mobileSyncPairTitle());
    pair_->setEnabled(!s.pairing());
    pairError_->setVisible(s.pairFailure().has_value());
    if (s.pairFailure()) pairError_->setText((l.*pairFailureText(*s.pairFailure()))());

    renderPeers(l);
    mobile_ui::setButtonText(syncNow_, s.syncing() ? l.mobileSyncSyncing() : l.mobileSyncSyncNow());
    // Needs a peer to sync with and no run in progress, the same conditions syncNow tests again.
    syncNow_->setEnabled(!s.syncing() && s.selectedPeer().has_value());

    mobile_ui::setButtonText(webDavPair_, s.webDavPairing() ? l.mobileSyncWebDavPairing() : l.mobileSyncWebDavPair());
    webDavPair_->setEnabled(!s.webDavPairing());
    webDavNotice_->setVisible(s.webDavNotice().has_value());
    if (s.webDavNotice()) webDavNotice_->setText((l.**s.webDavNotice())());
}

void MobileSyncTab::renderDevices(const MobileSyncStrings& l) {
    // The cards are built anew on every render, so they need no updating of their own.
    auto* box = mobile_ui::replaceBody(devices_, devicesLayout_, devicesLayout_->parentWidget());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto& selected = state_->selectedDevice();
    for (const DiscoveredDevice& d : state_->devices()) {
        const QString id = qs(d.deviceId);
        // The tap keeps its own copy of the device, as devices_ may be replaced while the card is
        // still there.
        auto* card = new TapCard(QStringLiteral("mobile-sync-device-") + id, this,
                                 [state = state_, d] { state->selectDevice(d); }, box);
        // Compared by id because the selection is a copy. After a new scan the same device is
        // marked again, even if its name or address has changed.
        const bool picked = selected && selected->deviceId == d.deviceId;
        QWidget* mark = picked ? mobile_ui::statusMark(true, card) : new Chevron(card);
        auto* lines = cardRows(card, mark, d.name.empty() ? qs(d.machineCode) : qs(d.name),
                               l.mobileSyncDeviceLine(qs(d.machineCode), deviceAddress(d)), false);
        // Such a device can still be picked, which fills in its code, but pair refuses it; this
        // line tells the user beforehand.
        if (d.httpPort < 1)
            lines->addWidget(mobile_ui::label(l.mobileSyncDiscoveryOnly(), 12, t.accentInk, card,
                                              QStringLiteral("mobile-sync-discovery-only-") + id));
        column->addWidget(card);
    }
    // Hidden when empty, so it takes no room in the column.
    box->setVisible(!state_->devices().empty());
}

void MobileSyncTab::renderPeers(const MobileSyncStrings& l) {
    auto* box = mobile_ui::replaceBody(peers_, peersLayout_, peersLayout_->parentWidget());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto& peers = state_->peers();
    if (peers.empty())
        column->addWidget(mobile_ui::label(l.mobileSyncPeersEmpty(), 12, t.meta, box,
                                           QStringLiteral("mobile-sync-peers-empty")));
    // May be the fallback to the first peer, so a row is marked even if the remembered id is gone.
    const std::optional<SyncPeerRow> selected = state_->selectedPeer();
    for (const SyncPeerRow& p : peers) {
        // Copied for the tap: selecting a peer emits changed, which rebuilds this list, and a
        // reload replaces the rows p refers to.
        const std::string peerId = p.id;
        auto* card = new TapCard(QStringLiteral("mobile-sync-peer-") + qs(p.id), this,
                                 [state = state_, peerId] { state->selectPeer(peerId); }, box);
        const bool picked = selected && selected->id == p.id;
        auto* mark = new RadioMark(picked, card);
        mark->setObjectName(card->objectName() + QStringLiteral("-mark"));
        // The mark is only painted, so the property makes its state readable from outside.
        mark->setProperty("selected", picked);
        cardRows(card, mark, p.displayName.empty() ? l.mobileSyncUnnamedPeer() : qs(p.displayName),
                 qs(p.machineCode) + QStringLiteral(" · ") + lastSyncText(l, state_->lastSyncAt(), p.lastSyncAt), true);
        column->addWidget(card);
    }

    auto* status = mobile_ui::replaceBody(status_, statusLayout_, statusLayout_->parentWidget());
    status->setVisible(selected.has_value());
    // With no peer the new box stays hidden and empty; the lines below need one.
    if (!selected) return;
    status->setObjectName(QStringLiteral("mobile-sync-status"));
    // Asks Qt to paint the background that the style sheet gives this box.
    status->setAttribute(Qt::WA_StyledBackground);
    mobile_ui::followTheme(status, [](QWidget* w, const ThemeTokens& tokens) {
        w->setStyleSheet(QStringLiteral("#mobile-sync-status { background: %1; border-radius: 12px; }")
                             .arg(tokens.sunken.name(QColor::HexArgb)));
    });
    auto* lines = new QVBoxLayout(status);
    lines->setContentsMargins(14, 10, 14, 10);
    lines->setSpacing(4);
    const QString name = selected->displayName.empty() ? l.mobileSyncUnnamedPeer() : qs(selected->displayName);
    lines->addWidget(mobile_ui::label(l.mobileSyncPeerLine(name, qs(selected->machineCode)), 13, t.ink, status,
                                      QStringLiteral("mobile-sync-status-peer")));
    lines->addWidget(mobile_ui::label(lastSyncText(l, state_->lastSyncAt(), selected->lastSyncAt), 12, t.ink2, status,
                                      QStringLiteral("mobile-sync-status-last")));
    lines->addWidget(mobile_ui::label(l.mobileSyncApplied(static_cast<int>(state_->lastApplied())), 12, t.ink2, status,
                                      QStringLiteral("mobile-sync-status-applied")));
    // Added below the other lines, so the time of the last successful sync stays in view after a
    // failure.
    if (state_->syncFailed())
        lines->addWidget(mobile_ui::label(l.mobileSyncSyncFailed(), 12, t.accentInk, status,
                                          QStringLiteral("mobile-sync-error")));
}

} // namespace zp
