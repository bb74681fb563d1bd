/*
 * Carries a reminder from a channel call to a balloon in the notification area and turns the
 * outcome into a reply. HandleBubbleCall checks the arguments and passes them to the given show
 * function. ReminderBalloon can stand behind that function: it cuts the texts, hands them to its
 * tray and answers with "OK" or an "ERR:" string, which HandleBubbleCall translates. The tray icon
 * is shared by successive balloons, and iconAdded_ together with a single-shot timer decides when
 * it goes.
 */
#include "runner/ReminderBalloon.h"

#include "runner/BalloonText.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace zp::runner {

namespace {

// QString counts in UTF-16 units as well, so the computed length can be used directly. With the
// title limit of 63, a longer text whose 63rd unit is the first half of a surrogate pair is cut to
// 62.
QString cut(const QString& text, std::size_t limit) {
    return text.left(qsizetype(balloonTextLength(text.utf16(), std::size_t(text.size()), limit)));
}

class SystemBalloonTray : public BalloonTray {
public:
    bool present(const QString& tip, const QString& title, const QString& body) override {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
        // The icon is made at the first balloon and then reused; remove() only hides it. An
        // application without a window icon gets the style's information picture, so there is
        // something to show.
        if (!icon_) {
            QIcon image = QApplication::windowIcon();
            if (image.isNull()) image = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
            icon_ = std::make_unique<QSystemTrayIcon>(image);
        }
        icon_->setToolTip(tip);
        icon_->show();
        // show() returns nothing, so whether the icon was accepted has to be asked afterwards.
        if (!icon_->isVisible()) return false;
        icon_->showMessage(title, body, QSystemTrayIcon::Information, kBalloonTimeoutMs);
        return true;
    }

    void remove() override {
        if (icon_) icon_->hide();
    }

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace

std::unique_ptr<BalloonTray> makeSystemBalloonTray() { return std::make_unique<SystemBalloonTray>(); }

ReminderBalloon::ReminderBalloon(std::unique_ptr<BalloonTray> tray, QObject* parent)
    : QObject(parent), tray_(std::move(tray)) {
    removalTimer_.setSingleShot(true);
    removalTimer_.setInterval(kBalloonTimeoutMs);
    connect(&removalTimer_, &QTimer::timeout, this, &ReminderBalloon::onRemovalTimer);
}

ReminderBalloon::~ReminderBalloon() { ShutdownReminderBalloon(); }

QString ReminderBalloon::ShowReminderBalloon(const QString& title, const QString& body) {
    // Refused before the tray is touched, so a balloon already showing stays and its timer keeps
    // running.
    if (title.isEmpty() || body.isEmpty()) return QStringLiteral("ERR:bad_utf8");
    if (!tray_) return QStringLiteral("ERR:create_window");
    if (!tray_->present(cut(title, kBalloonTipLimit), cut(title, kBalloonTitleLimit), cut(body, kBalloonTextLimit))) {
        // A refused update also takes down the icon of an earlier balloon. The timer may still be
        // running then, but finds iconAdded_ false when it fires and does nothing.
        RemoveBalloonIcon();
        return QStringLiteral("ERR:shell_notify_icon");
    }
    iconAdded_ = true;
    // Restarting moves the removal to 10 seconds after the latest balloon.
    removalTimer_.start();
    return QStringLiteral("OK");
}

void ReminderBalloon::RemoveBalloonIcon() {
    // iconAdded_ is set only after tray_ has presented a balloon and is cleared before tray_ is
    // released, so tray_ is not null past this line.
    if (!iconAdded_) return;
    tray_->remove();
    iconAdded_ = false;
}

void ReminderBalloon::ShutdownReminderBalloon() {
    removalTimer_.stop();
    // Must come before the reset, because hiding the icon needs the tray. Later balloons are
    // answered with ERR:create_window.
    RemoveBalloonIcon();
    tray_.reset();
}

void ReminderBalloon::onRemovalTimer() {
    removalTimer_.stop();
    RemoveBalloonIcon();
}

bool FindStringArg(const QVariantMap& arguments, const QString& key, QString& out) {
    auto it = arguments.constFind(key);
    // The type must match exactly: a number is not converted to text but treated like a missing
    // key. out is left unchanged when the result is false.
    if (it == arguments.constEnd() || it.value().typeId() != QMetaType::QString) return false;
    out = it.value().toString();
    return true;
}

embedding::MethodResult HandleBubbleCall(const embedding::MethodCall& call, const BalloonShow& show) {
    if (call.method != QLatin1String("bubble"))
        return embedding::MethodResult::missingImplementation(call.method, QStringLiteral("com.zenplot.app/pc_notify"));
    QString title, body;
    const QVariantMap arguments = call.arguments.typeId() == QMetaType::QVariantMap ? call.arguments.toMap() : QVariantMap();
    if (call.arguments.typeId() != QMetaType::QVariantMap || !FindStringArg(arguments, QStringLiteral("title"), title) ||
        !FindStringArg(arguments, QStringLiteral("body"), body) || title.isEmpty() || body.isEmpty())
        return embedding::MethodResult::error(QStringLiteral("bad_args"),
                                              QStringLiteral("bubble needs a non-empty title and body"));
    const QString outcome = show(title, body);
    if (outcome == QLatin1String("OK")) return embedding::MethodResult::success(QStringLiteral("OK"));
    // "ERR:shell_notify_icon" becomes the code "shell_notify_icon", and text without the prefix is
    // used whole. An empty outcome or a bare "ERR:" would leave no code, hence the fallback.
    QString code = outcome.startsWith(QLatin1String("ERR:")) ? outcome.mid(4) : outcome;
    if (code.isEmpty()) code = QStringLiteral("bubble_failed");
    return embedding::MethodResult::error(code, QStringLiteral("PC reminder bubble could not be delivered"));
}

} // namespace zp::runner
