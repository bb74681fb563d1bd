// The table layer names members emit and slots; it comes before any Qt header defines those.
#include "core_data/repositories/ZenPlotRepositories.h"

#include "apps/desktop/src/phone/MobileShellHome.h"
#include "apps/desktop/src/phone/MobileSyncTab.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/StartupLog.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileBottomBar.h"
#include "apps/desktop/src/phone/MobileBrandHead.h"
#include "apps/desktop/src/phone/MobileFullPage.h"
#include "apps/desktop/src/phone/MobileHabitSheets.h"
#include "apps/desktop/src/phone/MobileHabitsTab.h"
#include "apps/desktop/src/phone/MobileLearningTab.h"
#include "apps/desktop/src/phone/MobileMoreTab.h"
#include "apps/desktop/src/phone/MobileTodayTab.h"
#include "apps/desktop/src/phone/MobileTodoTab.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "core_domain/Clock.h"

#include <QAbstractButton>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace zp {

namespace {

// Gap in pixels between the add button and both the right edge of main_ and the top of the bottom
// bar; placeFab subtracts it on each axis.
constexpr int kFabMargin = 16;

// The bar above both screens, holding the brand mark.
QWidget* appBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("mobile-app-bar"));
    // The 8 px margins above and below leave 40 of these 56 px for the brand mark.
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(new MobileBrandHead(bar), 1);
    return bar;
}

// Goes to stderr and is flushed at once, so a process reading the pipe gets the line without
// delay. The UTF-8 buffer is a temporary that lives until fprintf returns, long enough for its
// pointer.
void printLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// Unlike the start-up log's own writes, the ready line says when it could not be written.
std::optional<QString> appendReadyLine(const QString& folder, const QString& line) {
    QFile file(folder + QDir::separator() + QLatin1String(kStartupLogFileName));
    // Append creates a missing file and keeps what an existing one holds. A missing folder is not
    // created, so it ends here with the error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return file.errorString();
    const QByteArray bytes = (startupLogTimestamp(nowMicros()) + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8();
    // write may only fill QFile's buffer. The flush brings a failure such as a full disk out here,
    // where it can still be returned, and not at the close in the destructor, where it would be
    // lost.
    if (file.write(bytes) != bytes.size() || !file.flush()) return file.errorString();
    return std::nullopt;
}

// A tab's outlined icon and its label; not a button.
class OfflineTabRow : public QWidget {
public:
    OfflineTabRow(const MobileTabSpec& tab, QWidget* parent) : QWidget(parent), tab_(tab) {
        setObjectName(QStringLiteral("mobile-offline-tab-") + tab.id);
        setFixedHeight(40);
    }

protected:
    // Places everything by hand: the icon starts at 16 and ends at 36, the text starts at 52, and
    // the 68 taken from the width is that 52 plus a right margin of 16. In the fixed height of 40
    // the icon's top is (40 - 20) / 2 = 10.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ThemeTokens& t = ThemeTokens::of(this);
        const int top = (height() - 20) / 2;
        paintMobileTabIcon(p, QRectF(16, top, 20, 20), tab_.icon, false, t.meta, t.paper);
        p.setFont(mobile_ui::font(this, sansFamilies(), 15));
        p.setPen(t.ink);
        p.drawText(QRect(52, 0, width() - 68, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   mobileTabLabel(l10nOf(this), tab_.id));
    }
    void changeEvent(QEvent* event) override {
        // The label is looked up during each paint, so a repaint is all a language switch needs.
        if (event->type() == QEvent::LanguageChange) update();
        QWidget::changeEvent(event);
    }

private:
    MobileTabSpec tab_;
};

} // namespace

QString mobileReadyLine(bool databaseOk, int screens) {
    QStringList ids;
    for (const MobileTabSpec& tab : mobileTabs()) ids << tab.id;
    // The two-argument arg fills %2 and %3 in one pass, so a percent sign inside the ids would not
    // be taken for a placeholder. With three tabs a, b and c, screens 3 and a failed check the
    // line ends in "screens=3 tabs=a,b,c db=err".
    return QStringLiteral("b58.mobile.ready=OK screens=%1 tabs=%2 db=%3")
        .arg(screens)
        .arg(ids.join(QLatin1Char(',')), databaseOk ? QStringLiteral("ok") : QStringLiteral("err"));
}

QFuture<QString> probeMobileReadyLine(const std::function<QFuture<void>()>& check, int screens) {
    QFuture<void> running;
    // A check that throws before returning a future leaves running unassigned, so the answer is
    // made here and running is not touched.
    if (!runLogged(QStringLiteral("mobile-ready-check"), [&] { running = check(); }))
        return QtFuture::makeReadyFuture(mobileReadyLine(false, screens));
    // A failed future skips the then step and lands in onFailed, which turns the exception into
    // the db=err line. Callers therefore handle a line in both cases and need no error path of
    // their own.
    return running.then([screens] { return mobileReadyLine(true, screens); }).onFailed([screens] {
        return mobileReadyLine(false, screens);
    });
}

MobileShellHome::MobileShellHome(ProviderContainer& container, QString dataDirPath, QWidget* parent)
    : QWidget(parent), container_(container), dataDirPath_(std::move(dataDirPath)) {
    setObjectName(QStringLiteral("mobile-shell-home"));
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);

    main_ = new QWidget(this);
    main_->setObjectName(QStringLiteral("mobile-shell-main"));
    // The add button lies outside the column layout, so eventFilter watches main_ and moves the
    // button whenever the layout changes.
    main_->installEventFilter(this);
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar(main_));

    tabs_ = new QStackedWidget(main_);
    tabs_->setObjectName(QStringLiteral("mobile-shell-tabs"));
    // The order of these calls is the tab's index: select passes the bottom bar's index straight
    // to tabs_. A new tab has to take the same position here as in the bar.
    tabs_->addWidget(new MobileTodayTab(container, tabs_));
    tabs_->addWidget(new MobileHabitsTab(container, tabs_));
    tabs_->addWidget(new MobileLearningTab(container, tabs_));
    tabs_->addWidget(new MobileTodoTab(container, tabs_));
    tabs_->addWidget(new MobileSyncTab(container, tabs_));
    // The More tab keeps this callback, so it holds a guarded pointer and does nothing once the
    // shell is gone.
    QPointer<MobileShellHome> self(this);
    tabs_->addWidget(new MobileMoreTab(
        container,
        [self](const QString& pageId) {
            if (self) self->pushPage(pageId);
        },
        tabs_));
    column->addWidget(tabs_, 1);

    bar_ = new MobileBottomBar(current_, [this](int index) { select(index); }, main_);
    column->addWidget(bar_);
    // main_ is added first and popPage refuses to remove it, so it stays at index 0 of the stack;
    // pageDepth counts on that.
    pages_->addWidget(main_);
}

void MobileShellHome::select(int index) {
    if (index == current_ || index < 0 || index >= tabs_->count()) return;
    // Stored before updateFab, which reads current_ to decide whether the new tab gets an add
    // button.
    current_ = index;
    tabs_->setCurrentIndex(index);
    bar_->setCurrent(index);
    updateFab();
}

// Drops the old button and asks for a new one on each tab change. The old one is hidden at once
// because deleteLater waits for the event loop, and it would stay on screen until then.
void MobileShellHome::updateFab() {
    if (fab_) {
        fab_->hide();
        fab_->deleteLater();
    }
    // A null answer means that the current tab has no add button. The button is a child of main_,
    // so it disappears with the tabs when a page is pushed over them.
    fab_ = mobileHabitsFab(container_, main_, current_);
    if (!fab_) return;
    // Placed before it is shown so that it doesn't flash in the corner, then raised above the tabs
    // and the bar, which are its siblings.
    placeFab();
    fab_->show();
    fab_->raise();
}

void MobileShellHome::placeFab() {
    if (!fab_) return;
    // bar_ is laid out in main_, so both share one coordinate system. With main_ 360 wide, the bar
    // at y 700 and a 56 by 56 button, the button goes to x = 360 - 56 - 16 = 288 and y = 700 - 56
    // - 16 = 628.
    const QSize size = fab_->size();
    fab_->move(main_->width() - size.width() - kFabMargin, bar_->y() - size.height() - kFabMargin);
}

bool MobileShellHome::eventFilter(QObject* watched, QEvent* event) {
    // LayoutRequest covers a bar that changes height while main_ keeps its size. Qt lets the
    // layout handle both events before the filters run, so bar_ already has its new position. The
    // event is passed on, not consumed.
    if (watched == main_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) placeFab();
    return QWidget::eventFilter(watched, event);
}

void MobileShellHome::pushPage(const QString& pageId) {
    QWidget* page = createMobileMorePage(container_, pageId, this);
    if (!page) return;
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    // A page of another type is still shown, but has no back signal to connect here.
    if (auto* full = qobject_cast<MobileFullPage*>(page)) {
        QPointer<QWidget> guard(page);
        connect(full, &MobileFullPage::backRequested, this, [this, guard] {
            if (guard) popPage(guard);
        });
    }
}

void MobileShellHome::popPage(QWidget* page) {
    // A second back press finds the page already out of the stack, with index -1, and is ignored.
    // main_ can't be popped.
    if (!page || page == main_ || pages_->indexOf(page) < 0) return;
    // Removing a widget from a stacked layout neither hides nor deletes it, so both are done
    // below.
    pages_->removeWidget(page);
    page->hide();
    // The back button that asked for this is one of the page's own children.
    page->deleteLater();
    // Shows the page pushed last among those left. With main_, A and B in the stack, popping B
    // leaves a count of 2 and index 1, which is A.
    pages_->setCurrentIndex(pages_->count() - 1);
}

int MobileShellHome::pageDepth() const { return pages_->count() - 1; }

void MobileShellHome::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // probeQueued_ stops a second show from queueing another probe while one waits; probed_ stops
    // it for good once the probe has run.
    if (probed_ || probeQueued_) return;
    probeQueued_ = true;
    // After the first frame: queued behind the paint the show just asked for.
    QMetaObject::invokeMethod(this, [this] { emitProbe(); }, Qt::QueuedConnection);
}

void MobileShellHome::emitProbe() {
    // Cleared before the visibility test, so a shell hidden before this queued call ran gets a new
    // probe at its next show.
    probeQueued_ = false;
    if (probed_ || !isVisible()) return;
    // Set before the check starts, so a check that fails isn't repeated either.
    probed_ = true;
    ProviderContainer& container = container_;
    const auto check = [&container]() -> QFuture<void> {
        const std::shared_ptr<ZenPlotRepositories> repos = container.read(repositoriesProvider);
        const std::string today = container.read(todayProvider);
        // The rows are not used. The query is run for its exception, which probeMobileReadyLine
        // turns into db=err.
        repos->planItem.listByDate(today);
        return QtFuture::makeReadyFuture();
    };
    QPointer<MobileShellHome> self(this);
    const QString folder = dataDirPath_;
    probeMobileReadyLine(check, kMobileTabCount).then(this, [self, folder](const QString& line) {
        if (!self || !self->isVisible()) return;
        printLine(line);
        // A failed append goes to stderr only, since the log itself is what could not be written.
        if (const std::optional<QString> error = appendReadyLine(folder, line))
            printLine(QStringLiteral("b58.mobile.ready.log=err ") + *error);
    });
}

MobileShellOffline::MobileShellOffline(QString dataDirPath, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mobile-shell-offline"));
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar(this));

    auto* scroll = mobile_ui::scrollList(QStringLiteral("mobile-offline-list"), this);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 16, 0, 24);
    list->setSpacing(8);
    // Gives labels the side margins of 16 that OfflineTabRow paints for itself, which is why the
    // tab rows go into the list directly.
    auto padded = [list](QWidget* w) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 16, 0);
        row->addWidget(w);
        list->addLayout(row);
    };

    auto* name = mobile_ui::label({}, 24, t.ink, content, QStringLiteral("mobile-offline-name"));
    name->setFont(mobile_ui::font(name, serifFamilies(), 24, QFont::DemiBold));
    mobile_ui::followLanguage(name, [](const AppLocalizations& l) { return l.appTitle(); });
    padded(name);
    auto* notice = mobile_ui::label({}, 14, t.ink2, content, QStringLiteral("mobile-offline-notice"));
    mobile_ui::followLanguage(notice, [](const AppLocalizations& l) { return l.mobileOfflineNotice(); });
    padded(notice);
    list->addSpacing(8);
    for (const MobileTabSpec& tab : mobileTabs()) list->addWidget(new OfflineTabRow(tab, content));
    list->addSpacing(16);
    auto* dirLabel = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-offline-data-dir-label"));
    mobile_ui::followLanguage(dirLabel, [](const AppLocalizations& l) { return l.mobileDataDirLabel(); });
    padded(dirLabel);
    auto* path = mobile_ui::label(dataDirPath, 13, t.ink, content, QStringLiteral("mobile-offline-data-dir"));
    path->setFont(monoFont(13));
    // Selectable so that the path can be copied. It is plain data and follows no language, unlike
    // the labels around it.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    padded(path);
    list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

} // namespace zp
