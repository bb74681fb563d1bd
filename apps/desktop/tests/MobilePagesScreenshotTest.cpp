// Pictures of the phone's contacts and festival pages in a 390 × 844 frame, both languages, light
// and dark, drawn by a real X server into the build folder; nothing is compared.
#include "apps/desktop/src/phone/MobileContactsPage.h"
#include "apps/desktop/src/phone/MobileFestivalSettingsPage.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Links the two tests below: the parent passes the name on, and the child takes its output folder
// from the value and skips if there is none.
const char* const kShotDirVariable = "ZENPLOT_MOBILE_PAGES_SHOT_DIR";

// Gives the page three contacts whose reminders differ, so one picture covers several states of a
// row. Names follow the language, while the keys stay the same.
void seedContacts(MobileFixture& f, bool english) {
    auto& events = f.repos().contactEvent;
    const auto add = [&](const char* key, const char* en, const char* zh, const char* type, int month, int day) {
        events.upsertFromContact(
            {.contactKey = key, .contactName = english ? en : zh, .eventType = type, .month = month, .day = day});
    };
    add("c1", "Ann Li", "李安", "birthday", 3, 14);
    add("c2", "Bob & Mia", "王博和米娅", "anniversary", 5, 20);
    add("c3", "Grandma Zhou", "周奶奶", "birthday", 11, 2);
    // Reminders need the stored ids, so they are set in a second pass that tells the contacts
    // apart by month: March gets a time, November gets none, and May keeps what it was created
    // with.
    for (const auto& e : events.listAll())
        if (e.month == 3) events.setReminder(e.id, true, true, 570);
        else if (e.month == 11) events.setReminder(e.id, false, true, std::nullopt);
}

// The window must be exposed and its pending events handled before the grab. A failure returns
// from this helper alone, so the caller checks HasFatalFailure().
void shoot(QWidget& window, const QString& file) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_TRUE(window.grab().toImage().save(file));
}

} // namespace

// Expects 2 languages × 4 kinds = 8 files; the kind already includes the mode, as in
// mobile-contacts-dark-zh.png, and must agree with the child's suffix.
TEST(MobilePagesScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    for (const char* lang : {"zh", "en"})
        for (const char* kind : {"contacts-light", "contacts-dark", "festival-light", "festival-dark"})
            names << QString("mobile-%1-%2.png").arg(kind, lang);
    expectScreenshots("mobile-pages", kShotDirVariable, "1280x1000x24", "MobilePagesScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(MobilePagesScreenshotChild, SavesThePages) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by MobilePagesScreenshotTest only";
    // Reduced motion stays on for all the pictures, so that a grab does not depend on how far an
    // animation has run.
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            // The first part has to be a QString: two plain character pointers cannot be joined
            // with +.
            const QString suffix = QString(dark ? "dark-" : "light-") + (english ? "en" : "zh") + ".png";
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            {
                // The inner block ends this fixture before the festival page builds its own, so
                // the two windows and their data do not overlap.
                MobileFixture f(localMillis(2025, 3, 4, 10, 20), l10n);
                // The theme goes in before the page is built, so its widgets start with the dark
                // colours.
                if (dark) AppTheme::install(&f.window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
                seedContacts(f, english);
                paintPaper(f.window.window);
                f.window.column->setContentsMargins(0, 0, 0, 0);
                auto* page = new MobileContactsPage(f.container, f.window.body);
                // The stretch of 1 gives the page the height of the window, with the column's
                // margins removed just before.
                f.window.column->addWidget(page, 1);
                f.window.window.show();
                settle();
                // The desktop has no contacts host: the import says so. One row shows a refused time.
                page->import();
                const auto rows = page->findChildren<QLineEdit*>("mobile-contact-time");
                // The list of time fields can be empty, and last() needs an element. Where there
                // is one, Return submits 25:00, an hour past the end of the day, and the row shows
                // its refusal.
                if (!rows.isEmpty()) {
                    rows.last()->setText("25:00");
                    QTest::keyClick(rows.last(), Qt::Key_Return);
                }
                shoot(f.window.window, out + "/mobile-contacts-" + suffix);
                if (HasFatalFailure()) return;
            }
            {
                MobileFixture f(localMillis(2025, 3, 4, 10, 20), l10n);
                if (dark) AppTheme::install(&f.window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
                // Two festivals are switched off so that the picture has switches in both
                // positions.
                f.repos().festivalPref.setAll({{"valentines_day", false}, {"april_fools_day", false}});
                paintPaper(f.window.window);
                f.window.column->setContentsMargins(0, 0, 0, 0);
                f.window.column->addWidget(new MobileFestivalSettingsPage(f.container, f.window.body), 1);
                f.window.window.show();
                shoot(f.window.window, out + "/mobile-festival-" + suffix);
                if (HasFatalFailure()) return;
            }
        }
}
