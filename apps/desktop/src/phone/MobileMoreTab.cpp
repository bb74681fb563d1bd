/*
 * Builds the phone's scrolling column of entry cards and runs its update check. The constructor
 * lays out the day review, the recurring rules, one card per row of a small page table, and the
 * update card. The page cards hand an id to the pushPage_ callback, while the review and a found
 * update open as sheets over the tab. checking_ links the button, the start timer and a running
 * check: it is set through setChecking() and must be cleared on each way out of a check. The
 * update service is shared with the update sheet.
 */
#include "apps/desktop/src/phone/MobileMoreTab.h"

#include "apps/desktop/src/foundation/AppVersion.h"
#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileContactsPage.h"
#include "apps/desktop/src/phone/MobileFestivalSettingsPage.h"
#include "apps/desktop/src/phone/MobileRecurring.h"
#include "apps/desktop/src/phone/MobileReviewSheet.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/MobileUpdateSheet.h"
#include "apps/desktop/src/features/about/AboutPageState.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zp {

namespace {

// The product's web host; the manifest's path is fixed by the update service.
constexpr const char* kUpdateHost = "https://zenplot.app";

// The label is made with empty text because followLanguage() is given the function that supplies
// it; a plain string here would stay in the old language after a switch.
QLabel* heading(const std::function<QString(const AppLocalizations&)>& text, double size, QWidget* parent,
                const QString& key = {}) {
    auto* l = mobile_ui::label({}, size, ThemeTokens::of(parent).ink, parent, key);
    l->setFont(mobile_ui::font(l, sansFamilies(), size, QFont::DemiBold));
    mobile_ui::followLanguage(l, text);
    return l;
}

QLabel* caption(const std::function<QString(const AppLocalizations&)>& text, QWidget* parent, const QString& key = {}) {
    auto* l = mobile_ui::label({}, 12, ThemeTokens::of(parent).meta, parent, key);
    mobile_ui::followLanguage(l, text);
    return l;
}

// A rounded card that holds one entry of the list; drawn, not styled, so that its buttons keep
// the theme's look.
class SectionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A 1 px pen is centred on its path, so the rectangle is pulled in by half a pixel on each
    // side. For a box 300 wide the path runs from 0.5 to 299.5 and the stroke covers 0 to 300,
    // inside the widget and on whole pixels.
    void paintEvent(QPaintEvent*) override {
        // The tokens are fetched on each paint, so a repaint after a theme change picks up the new
        // colours without any stored state.
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.line, 1));
        p.setBrush(t.card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Returns the column inside the new box, not the box itself, so callers add their rows to it. The
// key names the box.
QVBoxLayout* section(QVBoxLayout* into, const QString& key, QWidget* parent) {
    auto* box = new SectionBox(parent);
    box->setObjectName(key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    into->addWidget(box);
    return column;
}

// Only a filled button gets a style sheet of its own; the others keep what mobile_ui::button()
// gives them.
QPushButton* entryButton(const std::function<QString(const AppLocalizations&)>& text, const QString& key,
                         bool filled, QWidget* parent) {
    auto* b = mobile_ui::button({}, key, parent);
    mobile_ui::followLanguage(b, text);
    if (filled) {
        // HexArgb writes the alpha part as well, which the default form of QColor::name() would
        // drop, so a translucent token stays translucent in the style sheet.
        mobile_ui::followTheme(b, [](QWidget* w, const ThemeTokens& t) {
            w->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                            " padding: 0 16px; }")
                                 .arg(t.accentLine.name(QColor::HexArgb), t.card.name(QColor::HexArgb)));
        });
    }
    return b;
}

} // namespace

// The ids are C strings, so they are compared by content through QLatin1String; comparing pointers
// would not do. Callers have to handle the null returned for an id that is not one of the two.
QWidget* createMobileMorePage(ProviderContainer& container, const QString& pageId, QWidget* parent) {
    if (pageId == QLatin1String(kMobileContactsPageId)) return new MobileContactsPage(container, parent);
    if (pageId == QLatin1String(kMobileFestivalPageId)) return new MobileFestivalSettingsPage(container, parent);
    return nullptr;
}

QUrl mobileUpdateManifestUrl() { return QUrl(QString::fromLatin1(kUpdateHost) + QLatin1String(kAppUpdateManifestPath)); }

// The service is left null on purpose of the constructor, which then makes one, so asking for the
// defaults builds nothing.
MobileMoreOptions MobileMoreTab::defaultOptions() {
    return {.updates = nullptr, .checkOnStart = appUpdateCanInstall()};
}

// The order of the blocks below is the order of the cards on screen, because each one appends to
// the same column.
MobileMoreTab::MobileMoreTab(ProviderContainer& container, MobilePagePush pushPage, QWidget* parent,
                             MobileMoreOptions options)
    : QWidget(parent), container_(container), pushPage_(std::move(pushPage)), updates_(std::move(options.updates)) {
    setObjectName(QStringLiteral("mobile-more-tab"));
    if (!updates_)
        updates_ = std::make_shared<AppUpdateService>(QString::fromLatin1(kAppVersion), mobileUpdateManifestUrl());
    // tabColumn() hands the scroll area back through the last argument, so it has to run before
    // the scroll bar policy is set.
    QScrollArea* scroll = nullptr;
    auto* column = mobile_ui::tabColumn(this, QStringLiteral("mobile-more-list"), 14, &scroll);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The column's parent widget is the scrolled content. The cards are parented to it, not to the
    // tab, so that they move with the scroll.
    QWidget* content = column->parentWidget();

    auto* top = new QVBoxLayout;
    top->setSpacing(2);
    top->addWidget(heading([](const AppLocalizations& l) { return l.mobileNavMore(); }, 22, content,
                           QStringLiteral("mobile-more-title")));
    top->addWidget(caption([](const AppLocalizations& l) { return l.mobileMoreSubtitle(); }, content));
    column->addLayout(top);

    auto* review = section(column, QStringLiteral("mobile-more-review-section"), content);
    review->addWidget(heading([](const AppLocalizations& l) { return l.reviewTitle(); }, 15, content));
    review->addWidget(caption([](const AppLocalizations& l) { return l.mobileReviewEntrySubtitle(); }, content));
    auto* openReview = entryButton([](const AppLocalizations& l) { return l.mobileReviewOpen(); },
                                   QStringLiteral("mobile-more-review-entry"), true, content);
    // The local button has the same name as the method and hides it, hence the explicit this->.
    connect(openReview, &QPushButton::clicked, this, [this] { this->openReview(); });
    review->addWidget(openReview, 0, Qt::AlignLeft);

    column->addWidget(new MobileRecurringSection(container_, content));

    using Text = std::function<QString(const AppLocalizations&)>;
    // One row per full page: object names of the card and its button, the page id, and the two
    // texts. A further page needs a row here and a branch in createMobileMorePage().
    const struct {
        const char* section;
        const char* button;
        const char* page;
        Text title;
        Text subtitle;
    } pages[] = {
        {"mobile-more-contacts-section", "mobile-more-contacts-entry", kMobileContactsPageId,
         [](const AppLocalizations& l) { return l.mobileContactsTitle(); },
         [](const AppLocalizations& l) { return l.mobileMoreContactsSubtitle(); }},
        {"mobile-more-festival-section", "mobile-more-festival-entry", kMobileFestivalPageId,
         [](const AppLocalizations& l) { return l.mobileFestivalTitle(); },
         [](const AppLocalizations& l) { return l.mobileMoreFestivalSubtitle(); }},
    };
    for (const auto& page : pages) {
        auto* box = section(column, QString::fromLatin1(page.section), content);
        box->addWidget(heading(page.title, 15, content));
        box->addWidget(caption(page.subtitle, content));
        auto* open = entryButton([](const AppLocalizations& l) { return l.mobileMoreOpen(); },
                                 QString::fromLatin1(page.button), false, content);
        // The id is copied into the lambda because the table is local to the constructor and is
        // gone by the time of a click.
        connect(open, &QPushButton::clicked, this, [this, id = QString::fromLatin1(page.page)] {
            GuardedAction(QStringLiteral("mobile-more-open")).run(this, [&] {
                // Calling an empty std::function throws, so without a callback the button does
                // nothing.
                if (pushPage_) pushPage_(id);
            });
        });
        box->addWidget(open, 0, Qt::AlignLeft);
    }

    auto* update = section(column, QStringLiteral("mobile-more-update-section"), content);
    update->addWidget(heading([](const AppLocalizations& l) { return l.updateSectionTitle(); }, 15, content));
    update->addWidget(caption(
        [](const AppLocalizations& l) { return l.updateCurrentVersion(QString::fromLatin1(kAboutVersion)); }, content,
        QStringLiteral("mobile-more-update-version")));
    checkButton_ = mobile_ui::button({}, QStringLiteral("mobile-more-update-check"), content);
    // The text depends on checking_, so a language switch in the middle of a check keeps the
    // "checking" wording. setChecking() covers the other case, where the state changes and the
    // language does not.
    mobile_ui::followLanguage(checkButton_, [this](const AppLocalizations& l) {
        return checking_ ? l.updateChecking() : l.updateCheck();
    });
    connect(checkButton_, &QPushButton::clicked, this, [this] { checkForUpdate(false); });
    update->addWidget(checkButton_, 0, Qt::AlignLeft);

    column->addStretch();

    // options.updates was moved from in the initialiser list, but checkOnStart is a plain bool and
    // still holds its value. The timed check is silent: it shows no message when there is no
    // update.
    if (options.checkOnStart) {
        startCheck_ = makeUiTimer(this);
        connect(startCheck_, &UiTimer::timeout, this, [this] { checkForUpdate(true); });
        startCheck_->start(startCheckDelay);
    }
}

void MobileMoreTab::openReview() {
    GuardedAction(QStringLiteral("mobile-more-review")).run(this, [&] {
        auto* sheet = new MobileReviewSheet(container_, this);
        // The size comes from the window, not from this tab, which may cover only part of it.
        sheet->resize(window()->width(), window()->height());
        openMobileSheet(container_, this, sheet);
    });
}

// Flag, text and enabled state change together. The disabled button stops clicks only; the start
// timer calls checkForUpdate() directly and is held back by the flag.
void MobileMoreTab::setChecking(bool on) {
    checking_ = on;
    const AppLocalizations& l = L10nScope::of(this);
    mobile_ui::setButtonText(checkButton_, on ? l.updateChecking() : l.updateCheck());
    checkButton_->setEnabled(!on);
}

// silent matters only when nothing is found: a found update opens the sheet for a timed check too.
// A call during a running check is dropped, and the running one keeps its own silent value.
void MobileMoreTab::checkForUpdate(bool silent) {
    if (checking_) return;
    setChecking(true);
    QFuture<std::optional<AppUpdateInfo>> future;
    // A check that fails to start counts as no update, like any other failure.
    if (attempt([&] { future = updates_->checkForUpdate(); })) {
        // Without this reset checking_ would stay true and every later check would return at the
        // top.
        setChecking(false);
        if (!silent) mobile_ui::snack(this, QStringLiteral("mobile-more-update"), L10nScope::of(this).updateUpToDate());
        return;
    }
    // Owned by the tab: a check that ends after the tab is gone changes nothing.
    auto* watcher = new QFutureWatcher<std::optional<AppUpdateInfo>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, silent] {
        // The watcher is still sending its signal and its future is read below, so it is deleted
        // later from the event loop and not here.
        watcher->deleteLater();
        // A failed check counts as no update.
        std::optional<AppUpdateInfo> found;
        // result() rethrows an exception stored in the future, so it is read inside runLogged();
        // found then stays empty.
        runLogged(QStringLiteral("mobile-more-update"), [&] { found = watcher->future().result(); });
        // Cleared before the sheet is opened, so the button is usable again even if opening it
        // fails.
        setChecking(false);
        if (found) {
            GuardedAction(QStringLiteral("mobile-more-update")).run(this, [&] {
                openMobileSheet(container_, this, new MobileUpdateSheet(*found, updates_, this));
            });
            // Leaves before the "up to date" message, which would contradict the sheet.
            return;
        }
        if (!silent) mobile_ui::snack(this, QStringLiteral("mobile-more-update"), L10nScope::of(this).updateUpToDate());
    });
    // Set after connecting, so that a future that has already finished is still reported.
    watcher->setFuture(future);
}

} // namespace zp
