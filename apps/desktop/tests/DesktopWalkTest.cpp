// A walk over every desktop page and settings tab of the program as it starts, inside its own
// main window, that reads what a user would see: each text's contrast in a picture of the
// window, texts that do not fit their widgets, widgets outside the window, sideways scroll bars,
// texts in the other language, and dialogs that leave the window. Each run starts in one
// language and theme, visits every page so that it is built, then switches language and theme
// through the settings page as a user does and walks again at the start-up size and the
// narrow layout's smallest width.
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_data/stores/GoalStore.h"
#include "core_data/stores/ProjectStore.h"
#include "core_domain/GoalPeriod.h"

#include "apps/desktop/src/shell/ShellHost.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/app/ZenPlotAppMain.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/shell/NavRail.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/DesktopWalkSupport.h"
#include "apps/desktop/tests/HostedApp.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "core_data/QuadrantStyle.h"
#include "core_domain/Clock.h"
#include "embedding/BinaryMessenger.h"
#include "tests/support/TempDir.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDialog>
#include <QMainWindow>
#include <QPainter>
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
const std::vector<KnownFinding> kKnownFindings = {};

// Texts the fixture wrote: user data, shown in whatever language they were written in.
// The built-in learning library is stored data too.
const QStringList kUserData = {"Alpha run", "Beta read", "Plan alpha", "Plan beta", "Todo alpha", "Todo beta",
                               "Goal year alpha", "Keyword alpha", "Goal month alpha", "Goal week alpha",
                               "Goal week beta done", "Project alpha", "Task alpha",
                               "用日志帮助精进 —— ZenPlot必读", "100小词走天下", "诗词文学", "管理营销", "青禾札记",
                               "语言"};

struct Variant {
    const char* name;
    AppLanguage startLanguage;
    ThemeMode startTheme;
    AppLanguage language;
    ThemeMode theme;
    // Also starts the program again in the switched-to language and theme at this text scale
    // and walks it; 1 for none.
    double textScale = 1.0;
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
    void start() { startAs(variant_.startLanguage, variant_.startTheme, 1.0); }

    // The program once more, in the language and theme switched to, at a larger text scale.
    void restartAtTextScale(double scale) {
        hosted_.reset();
        settle();
        startAs(variant_.language, variant_.theme, scale);
        scaleLabel_ = QStringLiteral(" x%1").arg(scale);
        visitAll();
    }

    void startAs(AppLanguage language, ThemeMode theme, double scale) {
        HostedApp::Options options;
        options.language = language;
        options.theme = theme;
        options.textScale = scale;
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
            for (const QString& tab : tabsOf(page)) openTab(page, tab);
        }
    }

    // Pages whose tabs are walked one by one; the goals page comes back to its week tab last.
    static QStringList tabsOf(const QString& page) {
        if (page == QLatin1String("settings")) {
            QStringList tabs;
            for (const char* tab : kSettingsTabs) tabs << QString::fromLatin1(tab);
            return tabs;
        }
        if (page == QLatin1String("goals")) return {"month", "year", "week"};
        return {};
    }

    // The switch a user makes: the settings page's theme chip, then its language chip.
    void switchLive() {
        open("settings");
        openTab("settings", "appearance");
        click(variant_.theme == ThemeMode::dark ? "settings-theme-dark" : "settings-theme-light");
        click(variant_.language == AppLanguage::en ? "settings-lang-en" : "settings-lang-zh");
        settleAll(window_);
    }

    void walkAt(int width) {
        window_->resize(width, kHeight);
        settleAll(window_);
        widthLabel_ = QString::number(width) + scaleLabel_;
        for (const char* page : kPages) {
            open(page);
            const QStringList tabs = tabsOf(page);
            if (tabs.isEmpty()) {
                check(page);
                probeDialogs(page);
                continue;
            }
            for (const QString& tab : tabs) {
                openTab(page, tab);
                check(QString::fromLatin1(page) + '/' + tab);
                probeDialogs(QString::fromLatin1(page) + '/' + tab);
            }
        }
    }

    const std::map<QString, Finding>& findings() const { return findings_; }
    int selectedRead() const { return selectedRead_; }
    int accessibleRead() const { return accessibleRead_; }

private:
    void seed(ZenPlotDatabase& db) {
        ZenPlotRepositories repos(db);
        const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
        // A check-in is placed at the time of day it is made; a fixed time keeps the pictures
        // (and what the walk finds) the same whenever it runs.
        const std::int64_t checkInMicros =
            QDateTime(QDate::currentDate(), QTime(14, 0)).toMSecsSinceEpoch() * 1000;
        setClockSource([checkInMicros] { return checkInMicros; });
        repos.transaction([&] {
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
        seedGoalsAndProject(repos);
        setClockSource({});
    }

    // Goals of this year, month and week (one served by the next, one done) and a project with
    // a task line of this week, so the goal tables, the blueprint, the rail's week goals and the
    // project card show rows instead of their empty states.
    static void seedGoalsAndProject(ZenPlotRepositories& repos) {
        const QDate day = QDate::currentDate();
        const GoalPeriod year = GoalPeriod::year(day.year());
        const GoalPeriod month = GoalPeriod::month(day.year(), day.month());
        const GoalPeriod week = GoalPeriod::week(GoalPeriod::isoYearOf(day), GoalPeriod::isoWeekOf(day));
        GoalStore goals(repos);
        const std::string yearly =
            goals.createGoal(GoalKind::yearly, "Goal year alpha",
                             {.keywords = "Keyword alpha", .domain = "health", .periodStart = year.startMillis(),
                              .periodEnd = year.endMillis()});
        const std::string monthly =
            goals.createGoal(GoalKind::monthly, "Goal month alpha",
                             {.domain = "health", .periodStart = month.startMillis(), .periodEnd = month.endMillis()});
        goals.link(monthly, GoalTargetType::goal, yearly, GoalRelation::serves);
        const std::string weekly =
            goals.createGoal(GoalKind::weekly, "Goal week alpha",
                             {.domain = "health", .periodStart = week.startMillis(), .periodEnd = week.endMillis()});
        goals.link(weekly, GoalTargetType::goal, monthly, GoalRelation::serves);
        goals.createGoal(GoalKind::weekly, "Goal week beta done",
                         {.domain = "learning", .periodStart = week.startMillis(), .periodEnd = week.endMillis(),
                          .status = GoalStatus::done});
        ProjectStore projects(repos);
        const std::string project = projects.createProject("Project alpha");
        const QString monday = day.addDays(1 - day.dayOfWeek()).toString(Qt::ISODate);
        projects.createMilestone(project, "Task alpha", monday.toStdString(),
                                 day.addDays(7 - day.dayOfWeek()).toString(Qt::ISODate).toStdString());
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

    void openTab(const QString& page, const QString& tab) {
        screen_ = page + '/' + tab;
        click(page + QStringLiteral("-tab-") + tab);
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
        savePicture(picture, screen);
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
        checkSelected(screen, picture);
        checkAccessibleTexts(screen, texts);
    }

    // For people reading the findings: the pictures the walk read.
    void savePicture(const QImage& picture, QString screen) const {
        const QString dir = qEnvironmentVariable("ZENPLOT_WALK_SHOTS");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        picture.save(QStringLiteral("%1/%2-%3-%4.png")
                         .arg(dir, QLatin1String(variant_.name), widthLabel_, screen.replace('/', '-')));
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
            // Once per run a dialog stays open through a theme switch and back, as a user may
            // switch the system's theme while it is up; its body must follow both ways.
            if (!switchedWhileOpen_) {
                switchedWhileOpen_ = true;
                const ThemeMode other = variant_.theme == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
                for (ThemeMode mode : {other, variant_.theme}) {
                    hosted_->setTheme(mode);
                    settleAll(window_);
                    inspectDialog(QStringLiteral("%1 > %2 (switched to %3 while open)")
                                      .arg(screen, name, mode == ThemeMode::dark ? "dark" : "light"),
                                  dialog);
                }
            }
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
        savePicture(picture, QString(screen).replace(QLatin1String(" > "), QLatin1String("--")));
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

    // A selected chip, tab, page entry or row: its text against its fill, the most common colour
    // inside it.
    void checkSelected(const QString& screen, const QImage& picture) {
        struct Selected {
            QWidget* widget;
            QRect rect; // in the widget
            QString name;
        };
        std::vector<Selected> selected;
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->window() != window_ || w->visibleRegion().isEmpty()) continue;
            if (auto* chip = qobject_cast<ChipButton*>(w); chip && chip->isSelected()) {
                selected.push_back({w, w->rect(), describe(w)});
            } else if (auto* nav = qobject_cast<NavRow*>(w); nav && nav->isCurrent()) {
                selected.push_back({w, w->rect(), describe(w)});
            } else if (auto* button = qobject_cast<QAbstractButton*>(w);
                       button && button->isCheckable() && button->isChecked() && !button->text().isEmpty() &&
                       !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w) && !qobject_cast<NavRow*>(w)) {
                selected.push_back({w, w->rect(), describe(w)});
            } else if (auto* tabs = qobject_cast<QTabBar*>(w); tabs && tabs->currentIndex() >= 0) {
                selected.push_back({w, tabs->tabRect(tabs->currentIndex()), describe(w) + "[current tab]"});
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->selectionModel()) {
                const QRect shown = view->viewport()->visibleRegion().boundingRect();
                for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
                    const QRect r = view->visualRect(index);
                    if (!r.isValid() || !shown.contains(r) || index.data(Qt::DisplayRole).toString().isEmpty()) continue;
                    selected.push_back({view->viewport(), r, describe(view) + "[selected row]"});
                }
            }
        }
        for (const Selected& s : selected) {
            if (!s.widget->visibleRegion().boundingRect().contains(s.rect)) continue;
            const QRect r(s.widget->mapTo(window_, s.rect.topLeft()), s.rect.size());
            const auto ink = readInk(picture, r);
            ++selectedRead_;
            if (ink && ink->inkPixels > 0 && ink->ratio < 3.0)
                add(QStringLiteral("%1 | %2 | selected text").arg(screen, s.name), ownerOf(s.widget),
                    QStringLiteral("selected text %1 on its fill %2, %3:1")
                        .arg(ink->ink.name(), ink->background.name())
                        .arg(ink->ratio, 0, 'f', 2));
        }
    }

    // Every text a user sees is there for a screen reader too: a field says what it is for, other
    // controls have a name or a value.
    void checkAccessibleTexts(const QString& screen, const std::vector<SeenText>& texts) {
        // Chrome seen on every page is one finding, not one per page.
        const auto where = [&screen](const QWidget* w) {
            const QString page = pageOf(w);
            return page.startsWith(screen.section('/', 0, 0)) ? screen : page;
        };
        QSet<QWidget*> seen;
        for (const SeenText& t : texts) {
            QWidget* w = t.widget;
            if (!w || t.kind == "tooltip" || t.kind == "title" || t.kind == "row" || seen.contains(w)) continue;
            seen.insert(w);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ++accessibleRead_;
            const QString name = a ? a->text(QAccessible::Name).trimmed() : QString();
            const QString value = a ? a->text(QAccessible::Value).trimmed() : QString();
            const bool field = t.kind == "input" && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                                                     qobject_cast<QTextEdit*>(w));
            const bool told = field ? !name.isEmpty() : !(name.isEmpty() && value.isEmpty());
            if (!told)
                add(QStringLiteral("%1 | %2 | no accessible %3").arg(where(w), t.where, field ? "name" : "text"), ownerOf(w),
                    QStringLiteral("%1 \"%2\" tells a screen reader nothing%3")
                        .arg(t.kind, t.text.left(40), field ? QStringLiteral(" of what it is for") : QString()));
        }
        // An empty field shows no text of its own, and still needs a name.
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (seen.contains(w) || !w->isVisible() || w->window() != window_ || w->visibleRegion().isEmpty()) continue;
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QTextEdit*>(w))
                continue;
            // A combo box's or spin box's own line edit is named by its box.
            const QWidget* box = w->parentWidget();
            if (box && (box->inherits("QComboBox") || box->inherits("QAbstractSpinBox"))) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ++accessibleRead_;
            if (a && !a->text(QAccessible::Name).trimmed().isEmpty()) continue;
            add(QStringLiteral("%1 | %2 | no accessible name").arg(where(w), describe(w)), ownerOf(w),
                QStringLiteral("an empty field tells a screen reader nothing of what it is for"));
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
    QString scaleLabel_;
    int selectedRead_ = 0, accessibleRead_ = 0;
    bool switchedWhileOpen_ = false;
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
    if (v.textScale != 1.0) {
        walk.restartAtTextScale(v.textScale);
        if (::testing::Test::HasFatalFailure()) return;
        walk.walkAt(kStartWidth);
        walk.walkAt(kNarrowWidth);
    }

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
    std::cout << "walk " << v.name << ": " << walk.findings().size() << " findings, " << unknown << " not known; "
              << walk.selectedRead() << " selected controls and " << walk.accessibleRead() << " screen reader texts read\n";
    // The checks saw what they check: every screen has its current page entry or tab selected.
    EXPECT_GT(walk.selectedRead(), 0);
    EXPECT_GT(walk.accessibleRead(), 0);
}

} // namespace

TEST(DesktopWalk, ChineseLightSwitchedLiveToEnglishDark) {
    runWalk({"en-dark", AppLanguage::zh, ThemeMode::light, AppLanguage::en, ThemeMode::dark, 1.5});
}

TEST(DesktopWalk, EnglishDarkSwitchedLiveToChineseLight) {
    runWalk({"zh-light", AppLanguage::en, ThemeMode::dark, AppLanguage::zh, ThemeMode::light, 1.5});
}

TEST(DesktopWalk, ChineseDarkSwitchedLiveToEnglishLight) {
    runWalk({"en-light", AppLanguage::zh, ThemeMode::dark, AppLanguage::en, ThemeMode::light});
}

TEST(DesktopWalk, EnglishLightSwitchedLiveToChineseDark) {
    runWalk({"zh-dark", AppLanguage::en, ThemeMode::light, AppLanguage::zh, ThemeMode::dark});
}

namespace {

// A text of colour ink drawn centred in a box of size, moved right by dx, with a frame of colour
// frame, on the card.
QImage framedText(const QString& text, const QColor& ink, const QColor& frame, QSize size, double px, double dx) {
    const ThemeTokens t = ThemeTokens::lightFor(AppAccent::ink);
    QImage image(size, QImage::Format_RGB32);
    image.fill(t.card);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(frame, 1));
    p.drawRoundedRect(QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(ink);
    p.setFont(fontOf(sansFamilies(), px));
    p.translate(dx, 0);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace

// The reading takes the ink of thin strokes for what it is, however many fainter frame pixels
// lie around them and wherever the strokes fall between pixels, and still finds a text that is
// too faint.
TEST(DesktopWalkReading, InkOfSmallTextInsideAFrame) {
    const ThemeTokens t = ThemeTokens::lightFor(AppAccent::ink);
    // The style's own frame of a field, and a text colour of about 2.6:1 on the card.
    const QColor styleFrame = t.paper.darker(140), pale = QColor::fromRgbF(0.62, 0.60, 0.57);
    struct Case {
        const char* name;
        QString text;
        QColor ink, frame;
        QSize size;
        double px;
        bool readable;
    };
    const Case cases[] = {
        {"faint day number in a rule box", "10", t.faint, t.line, {51, 38}, 14, true},
        {"faint hint in a wide field frame", "Add a plan item\u2026", t.faint, styleFrame, {523, 24}, 13, true},
        {"ink day number in a strong box", "10", t.ink, t.lineStrong, {51, 38}, 14, true},
        {"pale day number in a rule box", "10", pale, t.line, {51, 38}, 14, false},
        {"pale hint in a wide field frame", "Add a plan item\u2026", pale, styleFrame, {523, 24}, 13, false},
    };
    for (const Case& c : cases)
        for (double dx : {0.0, 0.25, 0.5, 0.75}) {
            const QImage image = framedText(c.text, c.ink, c.frame, c.size, c.px, dx);
            const auto ink = readInk(image, image.rect());
            ASSERT_TRUE(ink) << c.name;
            EXPECT_EQ(ink->ratio >= 3.0, c.readable)
                << c.name << " moved " << dx << ": " << ink->ink.name().toStdString() << " " << ink->ratio;
        }
}
