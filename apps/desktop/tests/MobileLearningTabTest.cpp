/*
 * Drives the phone learning tab and its sections sheet against a database, with the clock fixed at
 * one morning. A test first writes materials, sections and plans, then builds the tab or a sheet,
 * and reads painted cards by id and child widgets by object name. Writes made through raw SQL or
 * the table object go past the repository, so once a provider may have been read they are followed
 * by an invalidate. The fixture swaps the material and session sheets for recorders, so taps end
 * in stored calls; one test uses the plain base fixture to open the actual sheets.
 */
#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/phone/MobileLearningReaderPage.h"
#include "apps/desktop/src/phone/MobileLearningSectionsSheet.h"
#include "apps/desktop/src/phone/MobileLearningTab.h"
#include "apps/desktop/src/phone/state/MobileLearningDownloadProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/LocalHttpServer.h"

#include <QFile>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
namespace fs = std::filesystem;

namespace {

// What the session opener was handed, cut down to ids so a test can compare it without holding
// rows. An empty sectionId means the opener was called for the material as a whole; sectionCount
// is the size of the list passed along, not a position in it.
struct SessionCall {
    bool study = false;
    std::string materialId;
    std::string planId;
    std::optional<std::string> sectionId;
    std::size_t sectionCount = 0;
};

// Tuesday 2025-03-04; the week began on Monday the 3rd.
struct LearningTabFixture : MobileFixture {
    // Member order matters here: the reference is bound first because the category initializer
    // right after it already writes through it.
    LearningRepository& learning = repos().learning;
    std::string category = learning.upsertCategory("Lang");
    std::vector<SessionCall> sessionCalls;
    // Empty until the new-material opener runs. A test then calls it with a title, playing the
    // part of a sheet that has just saved.
    std::function<void(const QString&)> materialSaved;

    explicit LearningTabFixture(const AppLocalizations& l10n = AppLocalizations::en())
        : MobileFixture(localMillis(2025, 3, 4, 9, 0), l10n) {
        // Both closures capture this and write into the members above, so the fixture has to stay
        // at one address while the container is in use.
        container.override(mobileLearningSheetOpenersProvider,
                           MobileLearningSheetOpeners{
                               [this](ProviderContainer&, QWidget*, std::function<void(const QString&)> saved) {
                                   materialSaved = std::move(saved);
                               },
                               [this](ProviderContainer&, QWidget*, bool study, const LearningMaterialData& m,
                                      const std::string& planId, std::optional<LearningSectionData> section,
                                      std::vector<LearningSectionData> sections) {
                                   sessionCalls.push_back({study, m.id, planId,
                                                           section ? std::optional(section->id) : std::nullopt,
                                                           sections.size()});
                               }});
    }
    // A material with its sections and an active plan; the plan id.
    std::string plan(const std::string& title, std::vector<LearningSectionDraft> sections, std::string* materialOut = nullptr) {
        // Returns the plan id and hands the material id out through the pointer, since cards for
        // plans and for materials are keyed by different ids. An empty section list skips the
        // replace call and leaves a material with no sections. The mask 127 is 1+2+4+8+16+32+64,
        // all seven weekday bits, so no day is left out of the plan.
        const std::string m = learning.upsertMaterial(category, title);
        if (!sections.empty()) learning.replaceSections(m, sections);
        if (materialOut) *materialOut = m;
        return learning.createPlan({.dailyMinutes = 30, .materialId = m, .startDay = "2025-03-03", .weekdayMask = 127});
    }
    // Reads the current rows through the watcher: it relies on the callback having run by the time
    // watchSections returns. The vector is declared before the handle, so it outlives the
    // subscription that writes into it.
    std::vector<LearningSectionData> sectionsOf(const std::string& material) {
        std::vector<LearningSectionData> rows;
        auto handle = learning.watchSections(material, [&rows](const auto& r) { rows = r; });
        return rows;
    }
    // Call it after the starting rows are written. Settling lets pending work finish, so the
    // caller can check cards straight away.
    MobileLearningTab* tab() {
        auto* t = window.add(new MobileLearningTab(container, window.body));
        window.show();
        settle();
        return t;
    }
    // The stat values are labels and are searched for in the whole window; list entries are
    // painted rather than being widgets, so they go through card() instead.
    QString text(const QString& key) { return label(&window.window, key); }
    // The tab's painted list and its entries by id.
    MobileCardList* list() { return find<MobileCardList>("mobile-learning-cards"); }
    // Null when there is no list or no entry with that id. Each check looks the card up afresh, so
    // no pointer is kept while the list is rebuilt.
    const MobileCard* card(const QString& id) { return list() ? list()->cardOf(id) : nullptr; }
    const MobileCard* card(const std::string& id) { return card(QString::fromStdString(id)); }
    bool listed(const QString& id) { return card(id) != nullptr; }
    // The placeholder turns a missing card into a readable mismatch in the test output instead of
    // a null dereference.
    QString cardTitle(const QString& id) { return card(id) ? card(id)->title : QStringLiteral("<none>"); }
    QString cardMeta(const QString& id) { return card(id) ? card(id)->meta : QStringLiteral("<none>"); }
    QString cardDetail(const QString& id) { return card(id) ? card(id)->detail : QStringLiteral("<none>"); }
    // A painted card has no widget of its own to click, so the click goes to the list at the
    // middle of the card's rectangle. The assertion leaves only this helper, not the calling test,
    // so callers still have to check what the tap opened.
    void tapCard(const QString& id) {
        const QRect at = list()->cardRect(id);
        ASSERT_FALSE(at.isNull()) << id.toStdString();
        QTest::mouseClick(list(), Qt::LeftButton, {}, at.center());
        settle();
    }
    // Writes to the folder where a download also lands. The file is opened without text
    // translation, so its size equals the body's length, and it is closed when the QFile goes out
    // of scope, before the caller looks at it.
    fs::path writeFile(const std::string& name, const std::string& body) {
        const fs::path p = dir.path() / "learning_downloads" / "learning" / name;
        fs::create_directories(p.parent_path());
        QFile f(QString::fromStdString(p.string()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.data(), static_cast<qint64>(body.size()));
        return p;
    }
};

} // namespace

TEST(MobileLearningTabTest, AnEmptyStart) {
    LearningTabFixture f(AppLocalizations::zh());
    f.db->execute("DELETE FROM learning_plan"); // the seed's sample plan
    // With nothing to show, both stats still print a zero with its unit, and each of the three
    // lists holds a placeholder card of its own.
    f.tab();
    EXPECT_EQ(f.text("mobile-learning-stat-week-value"), QString::fromUtf8("0 分钟"));
    EXPECT_EQ(f.text("mobile-learning-stat-today-value"), QString::fromUtf8("0 条"));
    EXPECT_EQ(f.cardTitle("mobile-learning-empty"), QString::fromUtf8("还没有生效中的学习计划。"));
    EXPECT_EQ(f.cardTitle("mobile-learning-favorites-empty"), QString::fromUtf8("还没有收藏的资料。"));
    EXPECT_EQ(f.cardTitle("mobile-learning-downloaded-empty"), QString::fromUtf8("还没有下载的资料。"));
}

TEST(MobileLearningTabTest, CountsThisWeeksDoneStudyAndListsThePlans) {
    LearningTabFixture f;
    std::string verbs;
    // The lengths differ so that a wrong sum shows: today and Monday give 25 + 10 = 35, today
    // alone would give 25, and counting last week too would give 40.
    const std::string p1 = f.plan("Verbs", {{"Intro", 25}, {"Ser", 10}, {"Estar", 5}}, &verbs);
    const auto s = f.sectionsOf(verbs);
    f.learning.markSectionDone(p1, s[0].id, "2025-03-04"); // today
    f.learning.markSectionDone(p1, s[1].id, "2025-03-03"); // this week, not today
    f.learning.markSectionDone(p1, s[2].id, "2025-02-25"); // a Tuesday of last week
    std::string archived;
    const std::string p2 = f.plan("Old book", {{"One", 5}}, &archived);
    // Archived behind the repository, before the tab is built. The plan is still listed, but its
    // title falls back to the material id and its material count is 0, while its one section still
    // counts in 0/1.
    f.db->execute("UPDATE learning_material SET archived = 1 WHERE id = '" + archived + "'");
    f.tab();

    EXPECT_EQ(f.text("mobile-learning-stat-week-value"), "35 min");
    EXPECT_EQ(f.text("mobile-learning-stat-today-value"), "1");
    const QString card1 = QString::fromStdString("mobile-learning-plan-" + p1);
    EXPECT_EQ(f.cardTitle(card1), "Verbs");
    // Progress covers sections done at any time, so last week's session makes it 3/3 although its
    // 5 minutes are missing from the week total.
    EXPECT_EQ(f.cardMeta(card1), "3/3 sections · 1 material(s) · Studied this week");
    EXPECT_TRUE(f.card(card1)->progress);
    const QString card2 = QString::fromStdString("mobile-learning-plan-" + p2);
    EXPECT_EQ(f.cardTitle(card2), QString::fromStdString(archived));
    EXPECT_EQ(f.cardMeta(card2), "0/1 sections · 0 material(s) · Not studied this week");

    // Progress is optional: 0 of 1 must be a present 0.0, not an empty value, and 3 of 3 gives
    // 1.0.
    EXPECT_EQ(f.card(card2)->progress, std::optional<double>(0.0));
    EXPECT_EQ(f.card(card1)->progress, std::optional<double>(1.0));
    // A new done session shows at once.
    f.learning.unmarkSectionDone("2025-03-04", verbs, s[0].id);
    // No provider is invalidated here: taking back today's session through the repository is
    // enough for the tab to drop from 1 to 0.
    settle();
    EXPECT_EQ(f.text("mobile-learning-stat-today-value"), "0");
}

TEST(MobileLearningTabTest, AFavouriteDownloadIsInBothListsAndAVanishedFileSaysSo) {
    LearningTabFixture f;
    const std::string both = f.learning.upsertMaterial(f.category, "Both");
    const std::string gone = f.learning.upsertMaterial(f.category, "Gone");
    const fs::path file = f.writeFile("both.md", "12345");
    f.learning.setFavorite(both, true);
    f.learning.markDownloaded(both, file.string());
    // Only the path is recorded and no file is written, so the entry stays in the downloaded list
    // with a note in place of name and size.
    f.learning.markDownloaded(gone, (f.dir.path() / "learning_downloads" / "learning" / "gone.md").string());
    f.tab();
    const QString id = QString::fromStdString(both);
    EXPECT_TRUE(f.listed("mobile-learning-favorite-" + id));
    EXPECT_EQ(f.cardMeta("mobile-learning-downloaded-" + id), QString::fromStdString(file.string()));
    // The size is read from the file itself: the body "12345" is five bytes.
    EXPECT_EQ(f.cardDetail("mobile-learning-downloaded-" + id), "both.md (5 bytes)");
    EXPECT_EQ(f.cardDetail("mobile-learning-downloaded-" + QString::fromStdString(gone)),
              "This material has no local text file yet.");
    EXPECT_FALSE(f.listed("mobile-learning-favorite-" + QString::fromStdString(gone)));
}

TEST(MobileLearningTabTest, NewMaterialReportsTheSavedTitle) {
    LearningTabFixture f;
    f.tab();
    f.press("mobile-learning-new-material");
    // The recorder only stores the callback, so nothing is reported until the next line calls it.
    ASSERT_TRUE(f.materialSaved);
    f.materialSaved("Poems");
    EXPECT_EQ(f.message(), "Saved: Poems");
}

TEST(MobileLearningSectionsSheetTest, SectionsFavouriteAndOpeners) {
    LearningTabFixture f;
    std::string material;
    const std::string plan = f.plan("Verbs", {{"Intro", 25}, {"Ser", 10}}, &material);
    const auto s = f.sectionsOf(material);
    f.learning.markSectionDone(plan, s[0].id, "2025-03-04");
    f.tab();
    f.tapCard(QString::fromStdString("mobile-learning-plan-" + plan));
    QDialog* sheet = f.sheet("mobile-learning-sections-sheet");
    ASSERT_TRUE(sheet);
    const QString intro = QString::fromStdString("mobile-learning-section-" + s[0].id);
    EXPECT_TRUE(sheet->findChild<QWidget*>(intro));
    EXPECT_TRUE(sheet->findChild<QToolButton*>(QString::fromStdString("mobile-learning-start-" + s[1].id)));

    click(sheet, "mobile-learning-favorite");
    EXPECT_EQ(label(sheet, "mobile-learning-sheet-result"), "Verbs");
    EXPECT_EQ(f.learning.findMaterial(material)->favorite, 1);
    EXPECT_EQ(sheet->findChild<QPushButton*>("mobile-learning-favorite")->text(), "Unfavorite");
    // The tab under the open sheet picks up the change as well, without being built again.
    EXPECT_TRUE(f.listed(QString::fromStdString("mobile-learning-favorite-" + material)));

    // The two openers differ in what they pass: a start button sends study as true with its own
    // section, while backfill sends false, no section, and the full list of two to choose from.
    sheet->findChild<QToolButton*>(QString::fromStdString("mobile-learning-start-" + s[1].id))->click();
    click(sheet, "mobile-learning-backfill");
    ASSERT_EQ(f.sessionCalls.size(), 2u);
    EXPECT_TRUE(f.sessionCalls[0].study);
    EXPECT_EQ(f.sessionCalls[0].sectionId, s[1].id);
    EXPECT_EQ(f.sessionCalls[0].planId, plan);
    EXPECT_FALSE(f.sessionCalls[1].study);
    EXPECT_FALSE(f.sessionCalls[1].sectionId);
    EXPECT_EQ(f.sessionCalls[1].sectionCount, 2u);

    // Clicking the section entry itself, not its start button, opens the reader on that section.
    QTest::mouseClick(sheet->findChild<QWidget*>(intro), Qt::LeftButton);
    settle();
    auto* reader = f.window.window.findChild<MobileLearningReaderPage*>("mobile-learning-reader");
    ASSERT_TRUE(reader);
    EXPECT_EQ(label(reader, "mobile-learning-reader-title"), "Intro");
}

TEST(MobileLearningSectionsSheetTest, NoSectionsAndAnArchivedMaterial) {
    LearningTabFixture f;
    std::string material;
    const std::string plan = f.plan("Empty", {}, &material);
    MobileLearningSectionsSheet sheet(f.container, plan, material, "Empty", f.window.body);
    EXPECT_EQ(label(&sheet, "mobile-learning-no-sections"), "This material has no sections yet.");

    std::string old;
    const std::string oldPlan = f.plan("Old", {{"One", 5}}, &old);
    f.db->execute("UPDATE learning_material SET archived = 1 WHERE id = '" + old + "'");
    // The SQL above went past the repository, so the cached materials are dropped before the next
    // sheet reads them.
    f.container.invalidate(learningMaterialsProvider);
    MobileLearningSectionsSheet archived(f.container, oldPlan, old, QString::fromStdString(old), f.window.body);
    // For an archived material both clicks leave no trace: the favourite flag stays 0 and no
    // result line is created.
    click(&archived, "mobile-learning-favorite");
    click(&archived, "mobile-learning-download");
    EXPECT_EQ(f.learning.findMaterial(old)->favorite, 0);
    EXPECT_FALSE(archived.findChild<QLabel*>("mobile-learning-sheet-result"));
    // The openers still find it.
    click(&archived, "mobile-learning-backfill");
    ASSERT_EQ(f.sessionCalls.size(), 1u);
    EXPECT_EQ(f.sessionCalls[0].materialId, old);
}

TEST(MobileLearningSectionsSheetTest, DownloadsShowThePathAndDeletingLeavesTheList) {
    LearningTabFixture f;
    LocalHttpServer server;
    server.route("/h/verbs.md", {.body = "## Intro\nhola"});
    std::string material;
    const std::string plan = f.plan("Verbs", {{"Intro", 25}}, &material);
    // The source address is set through the table object, so the materials have to be invalidated
    // before the tab and the sheet are built. The last part of the address, verbs.md, becomes the
    // local file name.
    LearningMaterialCompanion change;
    change.sourceUrl = server.url("/h/verbs.md");
    f.db->learningMaterial().update(change, "id = ?", {material});
    f.container.invalidate(learningMaterialsProvider);
    f.tab();
    MobileLearningSectionsSheet sheet(f.container, plan, material, "Verbs", f.window.body);
    click(&sheet, "mobile-learning-download");
    // The transfer runs over a socket and ends later, so the test polls for up to five seconds.
    // The result label does not exist before there is a result, which makes its presence the
    // signal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.findChild<QLabel*>("mobile-learning-sheet-result") != nullptr; }, 5000));
    const fs::path local = f.dir.path() / "learning_downloads" / "learning" / "verbs.md";
    EXPECT_EQ(label(&sheet, "mobile-learning-sheet-result"), QString::fromStdString(local.string()));
    EXPECT_TRUE(fs::exists(local));
    EXPECT_TRUE(f.listed(QString::fromStdString("mobile-learning-downloaded-" + material)));

    // Deleting takes away the file and the tab's entry, puts the title where the path stood, and
    // brings the download button back, which the retry below needs.
    click(&sheet, "mobile-learning-delete-download");
    EXPECT_EQ(label(&sheet, "mobile-learning-sheet-result"), "Verbs");
    EXPECT_FALSE(fs::exists(local));
    EXPECT_FALSE(f.listed(QString::fromStdString("mobile-learning-downloaded-" + material)));
    EXPECT_TRUE(sheet.findChild<QPushButton*>("mobile-learning-download"));

    // A failure stays in the error line; the sheet stays usable.
    server.route("/h/verbs.md", {.status = 500, .body = ""});
    // The same route now answers with status 500, so this second download from the same sheet
    // takes the failure path.
    click(&sheet, "mobile-learning-download");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.findChild<QLabel*>("mobile-learning-sheet-error") != nullptr; }, 5000));
    EXPECT_EQ(label(&sheet, "mobile-learning-sheet-error"), "MobileLearningDownloadException: http 500");
    EXPECT_TRUE(sheet.findChild<QPushButton*>("mobile-learning-download")->isEnabled());
}

TEST(MobileLearningTabTest, OpensTheMaterialAndStudySheets) {
    // The base fixture leaves the sheet openers as they are, so taps open the actual sheets; the
    // rows are therefore set up by hand here.
    MobileFixture f;
    auto& learning = f.repos().learning;
    const std::string material = learning.upsertMaterial(learning.upsertCategory("Lang"), "Verbs");
    learning.replaceSections(material, {{"Intro", 25}});
    const std::string plan =
        learning.createPlan({.dailyMinutes = 30, .materialId = material, .startDay = "2025-03-03", .weekdayMask = 127});
    auto* tab = f.window.add(new MobileLearningTab(f.container, f.window.body));
    f.window.show();
    f.press("mobile-learning-new-material");
    ASSERT_FALSE(f.sheets->sheets.empty());
    EXPECT_EQ(f.sheets->sheets.back(), "mobile-learning-material-sheet");
    f.sheet("mobile-learning-material-sheet")->close();
    settle();

    tab->openSections(plan);
    QDialog* sheet = f.sheet("mobile-learning-sections-sheet");
    ASSERT_TRUE(sheet);
    std::vector<LearningSectionData> sections;
    // The handle lives to the end of the test and writes into the vector declared just before it,
    // which is destroyed later.
    auto handle = learning.watchSections(material, [&sections](const auto& r) { sections = r; });
    ASSERT_EQ(sections.size(), 1u);
    auto* start = sheet->findChild<QToolButton*>(QString::fromStdString("mobile-learning-start-" + sections[0].id));
    ASSERT_TRUE(start);
    start->click();
    settle();
    EXPECT_EQ(f.sheets->sheets.back(), "mobile-learning-session-sheet");
    // It stays when the sections sheet goes.
    sheet->close();
    settle();
    EXPECT_TRUE(f.sheet("mobile-learning-session-sheet"));
}

TEST(MobileLearningSectionsSheetTest, BusyWhileATransferRunsAndAFailedWriteStaysInTheSheet) {
    LearningTabFixture f;
    // Shared between the fetch closure and the test, so the test decides when the transfer ends.
    auto transfer = std::make_shared<QPromise<QByteArray>>();
    f.container.override(mobileLearningFetchProvider, MobileLearningFetch([transfer](const QUrl&) {
                             // Returns a future that is started but has no result, which holds the
                             // sheet in mid-transfer while the disabled buttons are checked. The
                             // address is ignored, so nothing goes over the network.
                             transfer->start();
                             return transfer->future();
                         }));
    std::string material;
    const std::string plan = f.plan("Verbs", {{"Intro", 25}}, &material);
    LearningMaterialCompanion change;
    change.sourceUrl = std::string("https://example.org/verbs.md");
    f.db->learningMaterial().update(change, "id = ?", {material});
    f.container.invalidate(learningMaterialsProvider);
    MobileLearningSectionsSheet sheet(f.container, plan, material, "Verbs", f.window.body);
    const auto sections = f.sectionsOf(material);
    click(&sheet, "mobile-learning-download");
    for (const char* key : {"mobile-learning-favorite", "mobile-learning-download", "mobile-learning-backfill"})
        EXPECT_FALSE(sheet.findChild<QPushButton*>(key)->isEnabled()) << key;
    EXPECT_FALSE(sheet.findChild<QToolButton*>(QString::fromStdString("mobile-learning-start-" + sections[0].id))->isEnabled());
    // The result has to be added before finish, since a finished promise takes no more results.
    transfer->addResult(QByteArray("## Intro"));
    transfer->finish();
    settle();
    EXPECT_TRUE(sheet.findChild<QPushButton*>("mobile-learning-delete-download")->isEnabled());

    // From here on every update of a material row aborts with this text and changes nothing, so
    // the favourite flag must still read 0. The trigger is created after the download so that it
    // cannot disturb that part.
    f.db->execute("CREATE TRIGGER no_fav BEFORE UPDATE ON learning_material BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    click(&sheet, "mobile-learning-favorite");
    const QString error = label(&sheet, "mobile-learning-sheet-error");
    EXPECT_TRUE(error.contains("disk full")) << error.toStdString();
    // The same error text reaches the user twice, in the sheet's error line and, with a prefix, in
    // the message.
    EXPECT_EQ(f.message(), "Update failed: " + error);
    EXPECT_EQ(f.learning.findMaterial(material)->favorite, 0);
    EXPECT_TRUE(sheet.findChild<QPushButton*>("mobile-learning-favorite")->isEnabled());
}

TEST(MobileLearningTabTest, ListsAreBuiltAgainOnlyWhenWhatTheyShowChanged) {
    LearningTabFixture f;
    std::string material;
    const std::string plan = f.plan("Verbs", {{"Intro", 25}}, &material);
    f.tab();
    const QString key = QString::fromStdString("mobile-learning-plan-" + plan);
    ASSERT_TRUE(f.listed(key));
    // Taken as a baseline: if the list were built again for unchanged data, the count would differ
    // after the invalidates.
    const std::size_t measured = f.list()->measuredRows();
    // Read again, unchanged: nothing measured again.
    f.container.invalidate(learningMaterialsProvider);
    f.container.invalidate(learningActivePlansProvider);
    settle();
    EXPECT_EQ(f.list()->measuredRows(), measured);
    EXPECT_TRUE(f.listed(key));
    // A change the lists show: built again, the material now among the favourites.
    f.learning.setFavorite(material, true);
    f.container.invalidate(learningMaterialsProvider);
    settle();
    EXPECT_TRUE(f.listed(QString::fromStdString("mobile-learning-favorite-" + material)));
    // Another language: every text again.
    f.window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    EXPECT_TRUE(f.listed(QString::fromStdString("mobile-learning-favorite-" + material)));
    // Nothing has been studied in this test, so the expected text is the Chinese form of zero
    // minutes.
    EXPECT_EQ(f.text("mobile-learning-stat-week-value"), AppLocalizations::zh().mobileLearningMinutesValue(0));
}

TEST(MobileLearningTabTest, TheKeyboardGoesThroughPlansAndRowsAndOpensAPlan) {
    LearningTabFixture f;
    std::string material;
    const std::string plan = f.plan("Verbs", {{"Intro", 25}}, &material);
    f.learning.setFavorite(material, true);
    f.tab();
    MobileCardList* list = f.list();
    list->setFocus(Qt::TabFocusReason);
    settle();
    const QString card = QString::fromStdString("mobile-learning-plan-" + plan);
    const QString favorite = QString::fromStdString("mobile-learning-favorite-" + material);
    // Down through every card and row; headings and notes are passed over.
    QStringList visited{list->currentId()};
    // One press per row is enough to reach the end even if every row could be selected. Presses
    // that no longer move the selection are not recorded twice.
    for (std::size_t i = 0; i < list->rowCount(); ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        if (list->currentId() != visited.back()) visited << list->currentId();
    }
    // Only the prefix is checked because the seed's sample plan is listed too and may come first.
    EXPECT_TRUE(visited.front().startsWith("mobile-learning-plan-")) << visited.front().toStdString();
    EXPECT_TRUE(visited.contains(card));
    // Nothing is downloaded here, so that list holds only its note, and the favourite is the last
    // entry the keys can reach.
    EXPECT_EQ(visited.back(), favorite) << "the last row that is not a note";
    for (const QString& id : visited) {
        EXPECT_EQ(list->cardOf(id)->kind == MobileCard::Kind::heading, false) << id.toStdString();
        EXPECT_EQ(list->cardOf(id)->kind == MobileCard::Kind::note, false) << id.toStdString();
    }
    // A favourite row is announced with its list's heading in front, while a plan card gives its
    // title and then its meta line.
    EXPECT_EQ(list->accessibleName(), "Favorites: Verbs");
    QTest::keyClick(list, Qt::Key_Return); // a favourite row has no action
    settle();
    EXPECT_FALSE(f.sheet("mobile-learning-sections-sheet"));
    while (list->currentId() != card && list->currentId() != visited.front()) QTest::keyClick(list, Qt::Key_Up);
    // The walk upwards also stops at the first visited entry, so it ends even if the card is never
    // met; this check tells the two cases apart.
    ASSERT_EQ(list->currentId(), card);
    EXPECT_EQ(list->accessibleName(), "Verbs, 0/1 sections · 1 material(s) · Not studied this week");
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_TRUE(f.sheet("mobile-learning-sections-sheet"));
}
