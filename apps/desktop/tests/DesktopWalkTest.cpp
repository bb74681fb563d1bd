// A walk over every desktop page and settings tab of the program as it starts, inside its own
// main window, that reads what a user would see: each text's contrast in a picture of the
// window, texts that do not fit their widgets, widgets outside the window, sideways scroll bars,
// texts in the other language, and dialogs that leave the window. Each run starts in one
// language and theme, visits every page so that it is built, then switches language and theme
// through the settings page as a user does and walks again at the start-up size and the
// narrow layout's smallest width.
#include "core_data/repositories/ZenPlotRepositories.h"

#include "apps/desktop/src/app/ShellHost.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/app/ZenPlotAppMain.h"
#include "apps/desktop/src/widgets/common/ChipRow.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"
#include "apps/desktop/tests/DesktopWalkSupport.h"
#include "apps/desktop/tests/HostedApp.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "core_data/QuadrantStyle.h"
#include "embedding/BinaryMessenger.h"
#include "tests/support/TempDir.h"

#include <QAbstractAnimation>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDialog>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

using namespace zp;
using namespace zp::test;
using namespace zp::test::walk;

namespace {

// Findings of the walk that belong to other areas and are being fixed there: the key the walk
// gives them (screen | widget | check) and who owns them. An entry goes once its fix is merged.
struct KnownFinding {
    const char* key;
    const char* owner;
};
const KnownFinding kKnownFindings[] = {
    {"inbox > todo-new-due | day-<date> | contrast", "todaykeys"},
    {"today > date-bar-title | day-<date> | contrast", "todaykeys"},
    {"today | add-plan-title | contrast", "todaykeys"},
    // Seen only in the sanitizer build after a live switch to English at 960: the nav row's
    // scroll bar is shown without the room the nav rail makes for it.
    {"navigation | shell-brand-title | cut off", "walk"},
    {"navigation | shell-nav-blueprint | cut off", "walk"},
    {"navigation | shell-nav-calendar | cut off", "walk"},
    {"navigation | shell-nav-goals | cut off", "walk"},
    {"navigation | shell-nav-habit_manager | cut off", "walk"},
    {"navigation | shell-nav-inbox | cut off", "walk"},
    {"navigation | shell-nav-learning | cut off", "walk"},
    {"navigation | shell-nav-mood | cut off", "walk"},
    {"navigation | shell-nav-projects | cut off", "walk"},
    {"navigation | shell-nav-today | cut off", "walk"},
};

// Texts the fixture wrote: user data, shown in whatever language they were written in.
// The built-in learning library is stored data too.
const QStringList kUserData = {"Alpha run", "Beta read", "Plan alpha", "Plan beta", "Todo alpha", "Todo beta",
                               "用日志帮助精进 —— ZenPlot必读", "100小词走天下", "诗词文学", "管理营销", "青禾札记",
                               "语言"};

struct Variant {
    const char* name;
    AppLanguage startLanguage;
    ThemeMode startTheme;
    AppLanguage language;
    ThemeMode theme;
};

constexpr int kStartWidth = 1440;
constexpr int kHeight = 900;
// The narrow layout below 1280 at its smallest: the window's minimum width.
constexpr int kNarrowWidth = shell_metrics::mediumFrom;

const char* const kPages[] = {"today", "inbox", "habit_manager", "habits", "blueprint", "goals",
                              "projects", "learning", "calendar", "mood", "settings"};
const char* const kSettingsTabs[] = {"appearance", "system", "plan",  "other", "festival",
                                     "contacts",   "snapshots", "sync", "about"};

// Controls that open a dialog, per screen; each dialog is looked at and cancelled.
const std::map<QString, QStringList>& dialogOpeners() {
    static const std::map<QString, QStringList> openers = {
        {"today", {"date-bar-title", "add-plan-date-chip", "add-plan-time-chip", "rail-add-todo", "rail-add-habit",
                   "rail-add-recurring"}},
        {"inbox", {"todo-new-due"}},
        {"habit_manager", {"habit-manager-add"}},
        {"settings/other", {"settings-reset-button"}},
        {"settings/sync", {"sync-webdav-help", "sync-webdav-manual"}},
    };
    return openers;
}

// Scroll areas that are made to scroll sideways.
bool scrollsSideways(const QAbstractScrollArea* area) {
    // The navigation bar of the narrow layout scrolls its row sideways.
    static const QStringList sideways = {"shell-nav-scroll"};
    for (const QWidget* w = area; w; w = w->parentWidget())
        if (sideways.contains(w->objectName())) return true;
    return false;
}

// The quote banner shows each quote's English under its Chinese, and its refresh button is
// "Refresh" in both languages.
bool bilingualByDesign(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("quote.en") || w->objectName() == QLatin1String("quote.refresh")) return true;
    return false;
}

// The priority badge announces its quadrant by the quadrant's own title, which is Chinese in
// both languages; the axes after it are localised.
QStringList allowedTexts(const QWidget* w) {
    QStringList allowed = kUserData;
    if (w->objectName().endsWith(QLatin1String("-badge")))
        for (Quadrant q : {Quadrant::q1, Quadrant::q2, Quadrant::q3, Quadrant::q4})
            allowed << QString::fromUtf8(QuadrantStyle::of(q).title.data(), qsizetype(QuadrantStyle::of(q).title.size()));
    return allowed;
}

// Runs the queued work and takes every running animation to its end, as time would.
void settleAll(QWidget* root) {
    for (int round = 0; round < 4; ++round) {
        settle();
        bool moved = false;
        for (QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>()) {
            if (a->state() != QAbstractAnimation::Running || a->loopCount() < 0 || a->totalDuration() <= 0) continue;
            a->setCurrentTime(a->direction() == QAbstractAnimation::Forward ? a->totalDuration() : 0);
            if (a->state() == QAbstractAnimation::Running) a->stop();
            moved = true;
        }
        if (!moved && round > 0) break;
    }
    settle();
}

struct Finding {
    QString key;
    QString owner;
    QString detail;
    int times = 0;
};

class Walk {
public:
    explicit Walk(const Variant& v) : variant_(v) {}

    // The program as the runner hosts it; the fixture goes into its database once it runs.
    void start() {
        HostedApp::Options options;
        options.language = variant_.startLanguage;
        options.theme = variant_.startTheme;
        options.size = QSize(kStartWidth, kHeight);
        hosted_ = std::make_unique<HostedApp>(options);
        window_ = &hosted_->window();
        app_ = hosted_->app();
        ASSERT_NE(app_, nullptr);
        ZenPlotDatabase* db = hosted_->container().read(databaseProvider);
        ASSERT_NE(db, nullptr);
        seed(*db);
        settleAll(window_);
    }

    // Every page and tab once, so each is built in the start language and theme.
    void visitAll() {
        for (const char* page : kPages) {
            open(page);
            if (QString(page) == "settings")
                for (const char* tab : kSettingsTabs) openTab(tab);
        }
    }

    // The switch a user makes: the settings page's theme chip, then its language chip.
    void switchLive() {
        open("settings");
        openTab("appearance");
        click(variant_.theme == ThemeMode::dark ? "settings-theme-dark" : "settings-theme-light");
        click(variant_.language == AppLanguage::en ? "settings-lang-en" : "settings-lang-zh");
        settleAll(window_);
    }

    void walkAt(int width) {
        window_->resize(width, kHeight);
        settleAll(window_);
        widthLabel_ = QString::number(width);
        for (const char* page : kPages) {
            open(page);
            if (QString(page) != "settings") {
                check(page);
                probeDialogs(page);
                continue;
            }
            for (const char* tab : kSettingsTabs) {
                openTab(tab);
                check(QStringLiteral("settings/") + tab);
                probeDialogs(QStringLiteral("settings/") + tab);
            }
        }
    }

    const std::map<QString, Finding>& findings() const { return findings_; }

private:
    void seed(ZenPlotDatabase& db) {
        ZenPlotRepositories repos(db);
        const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
        repos.db.transaction([&] {
            for (const char* name : {"Alpha run", "Beta read"}) {
                const std::string id = repos.habit.create(name, std::string("2025-01-01"));
                repos.habit.incrementCheckinAndBackfill(today, id);
            }
            int start = 9 * 60;
            for (const char* title : {"Plan alpha", "Plan beta"}) {
                ScheduledPlanItem item;
                item.date = today;
                item.plannedStart = start;
                item.plannedEnd = start + 60;
                item.title = title;
                repos.planItem.createScheduled(item);
                start += 90;
            }
            repos.todo.create("Todo alpha", today, 30, std::string("Q1"));
            repos.todo.create("Todo beta", std::nullopt, 45, std::string("Q2"));
        });
    }

    QWidget* find(const QString& name) const { return window_->findChild<QWidget*>(name); }

    void click(const QString& name) {
        QWidget* w = find(name);
        if (!w || !w->isVisible()) {
            add(QStringLiteral("%1 | %2 | missing").arg(screen_, name), QStringLiteral("walk"),
                QStringLiteral("the control to press is not shown"));
            return;
        }
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settleAll(window_);
    }

    void open(const QString& page) {
        screen_ = page;
        QWidget* nav = find(QStringLiteral("shell-nav-") + page);
        if (nav && nav->isVisible()) click(nav->objectName());
        else app_->host()->go(page);
        settleAll(window_);
    }

    void openTab(const QString& tab) {
        screen_ = QStringLiteral("settings/") + tab;
        click(QStringLiteral("settings-tab-") + tab);
    }

    // Keys stay the same from run to run: ids and dates of the fixture are left out.
    static QString stableKey(QString key) {
        static const QRegularExpression id(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
        static const QRegularExpression date(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
        static const QRegularExpression row(QStringLiteral("\\[row \\d+\\]"));
        // One entry for a family of numbered widgets (hour labels, range chips).
        static const QRegularExpression number(QStringLiteral("-\\d+\\b"));
        return key.replace(id, QStringLiteral("<id>"))
            .replace(date, QStringLiteral("<date>"))
            .replace(row, QString())
            .replace(number, QStringLiteral("-<n>"));
    }

    void add(const QString& rawKey, const QString& owner, const QString& detail) {
        const QString key = stableKey(rawKey);
        Finding& f = findings_[key];
        if (f.times++ == 0) {
            f.key = key;
            f.owner = owner;
            f.detail = QStringLiteral("[%1 %2] %3").arg(QLatin1String(variant_.name), widthLabel_, detail);
        }
    }

    void check(const QString& screen) {
        screen_ = screen;
        QWidget* window = window_;
        const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // For people reading the findings: the pictures the walk read.
        if (const QString dir = qEnvironmentVariable("ZENPLOT_WALK_SHOTS"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            picture.save(QStringLiteral("%1/%2-%3-%4.png")
                             .arg(dir, QLatin1String(variant_.name), widthLabel_, QString(screen).replace('/', '-')));
        }
        const QRect bounds = window->rect();
        const std::vector<SeenText> texts = collectTexts(window);
        // The fixture reached the screens, so the walk looks at filled pages.
        if (screen == "today") {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const SeenText& t) { return t.text.contains("Todo alpha"); }))
                << "the fixture's to-do is not on the Today page";
        }
        for (const SeenText& t : texts) {
            if (!t.widget) continue;
            const QString page = pageOf(t.widget);
            const QString owner = ownerOf(t.widget);
            // Chrome seen on every page is one finding, not one per page.
            const QString who = QStringLiteral("%1 | %2").arg(page.startsWith(screen.section('/', 0, 0)) ? screen : page, t.where);
            const QString reason = bilingualByDesign(t.widget)
                                       ? QString()
                                       : foreignLanguageReason(t.text, variant_.language, allowedTexts(t.widget));
            if (!reason.isEmpty())
                add(who + " | language", owner,
                    QStringLiteral("%1 \"%2\" is %3 (%4)").arg(t.kind, t.text.left(80), reason, page));
            if (t.rect.isEmpty() || t.kind == "tooltip" || t.kind == "title") continue;
            if (!bounds.contains(t.rect) && t.fullyShown)
                add(who + " | outside", owner,
                    QStringLiteral("\"%1\" at %2,%3 %4x%5 leaves the %6x%7 window")
                        .arg(t.text.left(40))
                        .arg(t.rect.x())
                        .arg(t.rect.y())
                        .arg(t.rect.width())
                        .arg(t.rect.height())
                        .arg(bounds.width())
                        .arg(bounds.height()));
            if (t.overflowBy && t.fullyShown)
                add(who + " | too wide", owner,
                    QStringLiteral("%1 \"%2\" needs %3 px more than its %4x%5 (%6)")
                        .arg(t.kind, t.text.left(60))
                        .arg(*t.overflowBy)
                        .arg(t.rect.width())
                        .arg(t.rect.height())
                        .arg(t.wraps ? "wrapped" : "one line"));
            if (!t.fullyShown) {
                checkCut(t, who, owner);
                continue;
            }
            const auto ink = readInk(picture, t.rect);
            if (ink && ink->ratio < 3.0)
                add(who + " | contrast", owner,
                    QStringLiteral("%1 \"%2\": %3 on %4, %5:1%6 (%7)")
                        .arg(t.kind, t.text.left(40), ink->ink.name(), ink->background.name())
                        .arg(ink->ratio, 0, 'f', 2)
                        .arg(ink->inkPixels == 0 ? QStringLiteral(", no text pixels at all") : QString())
                        .arg(page));
        }
        checkPlacement(screen);
        checkSelectedChips(screen, picture);
    }

    // The dialog now up: a window of its own, or a dialog inside the main window.
    QWidget* openDialog() const {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        if (QWidget* scrim = HostedApp::openDialog(); scrim && scrim != window_) return scrim;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_) return modal;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window_ && top->isVisible()) return top;
        for (auto* d : window_->findChildren<QDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    }

    void probeDialogs(const QString& screen) {
        const auto it = dialogOpeners().find(screen);
        if (it == dialogOpeners().end()) return;
        for (const QString& name : it->second) probeDialog(screen, name);
    }

    // Presses the control, and once its dialog is up (inside its own event loop when modal)
    // checks where it lies and what it shows, then cancels it.
    void probeDialog(const QString& screen, const QString& name) {
        QWidget* opener = find(name);
        for (QWidget* p = opener ? opener->parentWidget() : nullptr; p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                area->ensureWidgetVisible(opener);
                settleAll(window_);
                break;
            }
        if (!opener || !opener->isVisible() || opener->visibleRegion().isEmpty()) {
            std::cout << "walk: " << name.toStdString() << " on " << screen.toStdString() << " is not shown\n";
            return;
        }
        bool armed = true;
        int tries = 0;
        std::function<void()> inspect;
        inspect = [&] {
            if (!armed) return;
            QWidget* dialog = openDialog();
            if (!dialog) {
                if (++tries < 20) QTimer::singleShot(0, window_, [&] { inspect(); });
                return;
            }
            armed = false;
            inspectDialog(screen + " > " + name, dialog);
            if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
            else dialog->close();
        };
        QTimer::singleShot(0, window_, [&] { inspect(); });
        // A click, also for a field that opens its picker on release.
        QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
        settleAll(window_);
        if (armed) std::cout << "walk: " << name.toStdString() << " on " << screen.toStdString() << " opened no dialog\n";
        armed = false;
        settleAll(window_);
        if (QWidget* left = openDialog()) {
            add(QStringLiteral("%1 > %2 | %3 | left open").arg(screen, name, describe(left)), ownerOf(left),
                QStringLiteral("the dialog stayed open after Cancel"));
            if (auto* d = qobject_cast<QDialog*>(left)) d->reject();
            settleAll(window_);
        }
    }

    void inspectDialog(const QString& screen, QWidget* dialog) {
        const QString owner = ownerOf(dialog);
        const QString who = QStringLiteral("%1 | %2").arg(screen, describe(dialog));
        const QRect windowArea(window_->mapToGlobal(QPoint(0, 0)), window_->size());
        const QRect dialogArea(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
        // Dialogs are meant to be drawn inside the window they cover; the scrim dialog decides that.
        // A menu pops up as a window of its own wherever Qt shows one; it only has to stay inside.
        if (dialog->isWindow() && !dialog->inherits("QMenu"))
            add(who + " | second window", dialog->inherits("zp::ScrimDialog") ? QStringLiteral("overlay") : owner,
                QStringLiteral("%1 opens as a top-level window of its own (%2,%3 %4x%5)")
                    .arg(QLatin1String(dialog->metaObject()->className()))
                    .arg(dialogArea.x())
                    .arg(dialogArea.y())
                    .arg(dialogArea.width())
                    .arg(dialogArea.height()));
        if (!windowArea.contains(dialogArea))
            add(who + " | dialog outside", owner,
                QStringLiteral("the dialog at %1,%2 %3x%4 leaves the window at %5,%6 %7x%8")
                    .arg(dialogArea.x())
                    .arg(dialogArea.y())
                    .arg(dialogArea.width())
                    .arg(dialogArea.height())
                    .arg(windowArea.x())
                    .arg(windowArea.y())
                    .arg(windowArea.width())
                    .arg(windowArea.height()));
        // What the dialog shows, read from its own picture.
        QWidget* root = dialog->isWindow() ? dialog : window_;
        const QImage picture = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const SeenText& t : collectTexts(root)) {
            if (!t.widget || (t.widget != dialog && !dialog->isAncestorOf(t.widget))) continue;
            const QString where = QStringLiteral("%1 | %2").arg(screen, t.where);
            const QString reason = foreignLanguageReason(t.text, variant_.language, kUserData);
            if (!reason.isEmpty())
                add(where + " | language", ownerOf(t.widget),
                    QStringLiteral("%1 \"%2\" is %3").arg(t.kind, t.text.left(80), reason));
            if (t.rect.isEmpty() || t.kind == "tooltip" || t.kind == "title" || !t.fullyShown) continue;
            if (t.overflowBy)
                add(where + " | too wide", ownerOf(t.widget),
                    QStringLiteral("%1 \"%2\" needs %3 px more than its %4x%5")
                        .arg(t.kind, t.text.left(60))
                        .arg(*t.overflowBy)
                        .arg(t.rect.width())
                        .arg(t.rect.height()));
            const auto ink = readInk(picture, t.rect);
            if (ink && ink->ratio < 3.0)
                add(where + " | contrast", ownerOf(t.widget),
                    QStringLiteral("%1 \"%2\": %3 on %4, %5:1%6")
                        .arg(t.kind, t.text.left(40), ink->ink.name(), ink->background.name())
                        .arg(ink->ratio, 0, 'f', 2)
                        .arg(ink->inkPixels == 0 ? QStringLiteral(", no text pixels at all") : QString()));
        }
    }

    // A selected settings choice is filled: its fill stands apart from the page around it.
    void checkSelectedChips(const QString& screen, const QImage& picture) {
        for (auto* chip : window_->findChildren<ChipButton*>()) {
            // The settings page's own tabs and choices; other pages' chips take the lighter fill.
            const bool onSettings = chip->objectName().startsWith(QLatin1String("settings-"));
            if (!onSettings || !chip->isVisible() || !chip->isSelected() || chip->visibleRegion().isEmpty()) continue;
            const QPoint inside = chip->mapTo(window_, QPoint(3, chip->height() / 2));
            const QPoint outside = chip->mapTo(window_, QPoint(-3, chip->height() / 2));
            if (!picture.rect().contains(inside) || !picture.rect().contains(outside)) continue;
            const QColor fill(picture.pixel(inside)), around(picture.pixel(outside));
            const double ratio = contrastRatio(fill, around);
            if (ratio < 3.0)
                add(QStringLiteral("%1 | %2 | selected fill").arg(screen, chip->objectName()), ownerOf(chip),
                    QStringLiteral("selected chip fill %1 on %2, %3:1")
                        .arg(fill.name(), around.name())
                        .arg(ratio, 0, 'f', 2));
        }
    }

    // A scroll bar switched off brings nothing into view, whatever its range.
    static bool scrolls(const QAbstractScrollArea* area, Qt::Orientation o) {
        const QScrollBar* bar = o == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
        const Qt::ScrollBarPolicy policy =
            o == Qt::Vertical ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy();
        return policy != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum();
    }

    // A text cut by a scroll view along the direction that view does not scroll: nothing brings
    // the rest into sight.
    void checkCut(const SeenText& t, const QString& who, const QString& owner) {
        for (QWidget* p = t.widget ? t.widget->parentWidget() : nullptr; p; p = p->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
            if (!area || area->viewport() != p) continue;
            const QRect port(p->mapTo(window_, QPoint(0, 0)), p->size());
            const bool cutV = (t.rect.top() < port.top() || t.rect.bottom() > port.bottom()) &&
                              t.rect.intersects(port) && !scrolls(area, Qt::Vertical);
            const bool cutH = (t.rect.left() < port.left() || t.rect.right() > port.right()) &&
                              t.rect.intersects(port) && !scrolls(area, Qt::Horizontal);
            if (cutV || cutH)
                add(who + " | cut off", owner,
                    QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 is cut by %7 (%8,%9 %10x%11), which does not scroll that way")
                        .arg(t.kind, t.text.left(40))
                        .arg(t.rect.x())
                        .arg(t.rect.y())
                        .arg(t.rect.width())
                        .arg(t.rect.height())
                        .arg(describe(area))
                        .arg(port.x())
                        .arg(port.y())
                        .arg(port.width())
                        .arg(port.height()));
            return;
        }
    }

    void checkPlacement(const QString& screen) {
        QWidget* window = window_;
        const QRect bounds = window->rect();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->window() != window) continue;
            if (auto* bar = qobject_cast<QScrollBar*>(w);
                bar && bar->orientation() == Qt::Horizontal && bar->maximum() > bar->minimum()) {
                auto* area = qobject_cast<QAbstractScrollArea*>(bar->parentWidget() ? bar->parentWidget()->parentWidget()
                                                                                    : nullptr);
                if (!area || !scrollsSideways(area))
                    add(QStringLiteral("%1 | %2 | sideways scroll").arg(screen, describe(area ? area : w)),
                        ownerOf(area ? static_cast<QWidget*>(area) : w),
                        QStringLiteral("a horizontal scroll bar over %1 px more than its %2 px")
                            .arg(bar->maximum() - bar->minimum())
                            .arg(area ? area->viewport()->width() : bar->width()));
            }
            // Inside a scroll view a widget may well be outside the window: it is scrolled away.
            bool scrolled = false;
            for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
                if (qobject_cast<QAbstractScrollArea*>(p->parentWidget()) &&
                    static_cast<QAbstractScrollArea*>(p->parentWidget())->viewport() == p)
                    scrolled = true;
            if (scrolled) continue;
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!bounds.contains(r) && !r.isEmpty())
                add(QStringLiteral("%1 | %2 | outside").arg(screen, describe(w)), ownerOf(w),
                    QStringLiteral("%1 at %2,%3 %4x%5 leaves the %6x%7 window")
                        .arg(QLatin1String(w->metaObject()->className()))
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height())
                        .arg(bounds.width())
                        .arg(bounds.height()));
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window && top->isVisible())
                add(QStringLiteral("%1 | %2 | second window").arg(screen, describe(top)), ownerOf(top),
                    QStringLiteral("a second top-level window %1 \"%2\"")
                        .arg(QLatin1String(top->metaObject()->className()), top->windowTitle()));
    }

    Variant variant_;
    std::unique_ptr<HostedApp> hosted_;
    QMainWindow* window_ = nullptr;
    ZenPlotApp* app_ = nullptr;
    QString screen_;
    QString widthLabel_ = QString::number(kStartWidth);
    std::map<QString, Finding> findings_;
};

void runWalk(const Variant& v) {
    Walk walk(v);
    walk.start();
    if (::testing::Test::HasFatalFailure()) return;
    walk.visitAll();
    walk.switchLive();
    walk.walkAt(kStartWidth);
    walk.walkAt(kNarrowWidth);

    int unknown = 0;
    for (const auto& [key, f] : walk.findings()) {
        const KnownFinding* known = nullptr;
        for (const KnownFinding& k : kKnownFindings)
            if (key == QLatin1String(k.key)) known = &k;
        std::cout << (known ? "known   " : "FINDING ") << "(" << f.owner.toStdString() << ") " << key.toStdString()
                  << " :: " << f.detail.toStdString() << " [x" << f.times << "]\n";
        if (!known) {
            ++unknown;
            ADD_FAILURE() << "(" << f.owner.toStdString() << ") " << key.toStdString() << " :: " << f.detail.toStdString();
        }
    }
    for (const KnownFinding& k : kKnownFindings)
        if (!walk.findings().count(QString::fromUtf8(k.key)))
            std::cout << "not seen in this run (remove once no run sees it): (" << k.owner << ") " << k.key << "\n";
    std::cout << "walk " << v.name << ": " << walk.findings().size() << " findings, " << unknown << " not known\n";
}

} // namespace

TEST(DesktopWalk, ChineseLightSwitchedLiveToEnglishDark) {
    runWalk({"en-dark", AppLanguage::zh, ThemeMode::light, AppLanguage::en, ThemeMode::dark});
}

TEST(DesktopWalk, EnglishDarkSwitchedLiveToChineseLight) {
    runWalk({"zh-light", AppLanguage::en, ThemeMode::dark, AppLanguage::zh, ThemeMode::light});
}

TEST(DesktopWalk, ChineseDarkSwitchedLiveToEnglishLight) {
    runWalk({"en-light", AppLanguage::zh, ThemeMode::dark, AppLanguage::en, ThemeMode::light});
}

TEST(DesktopWalk, EnglishLightSwitchedLiveToChineseDark) {
    runWalk({"zh-dark", AppLanguage::en, ThemeMode::light, AppLanguage::zh, ThemeMode::dark});
}
