/*
 * Tests the mood and review cards of the day page against a real database, with fake timers and
 * scripted dialogs. An edit arms a card's save timer; the save happens when a test fires that
 * timer, hides or deletes the card, changes the selected day or presses the save button. The
 * results are read back from the day's row and from the log of changes, which shows how many
 * writes there were. A second repository set plays another device writing the same row. CardKind
 * lets one test run the shared save rules on both cards, and FilingFixture adds projects for
 * filing a review.
 */
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/StandardPickers.h"
#include "apps/desktop/src/foundation/controls/MoodDimensionRows.h"
#include "apps/desktop/src/features/today/MoodSection.h"
#include "apps/desktop/src/features/today/ReviewSection.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace zp::test {
namespace {

// The literals hold Chinese text as UTF-8 bytes, which have to be decoded explicitly.
QString u8(const char* text) { return QString::fromUtf8(text); }

constexpr auto day1 = "2025-06-01";
constexpr auto day2 = "2025-06-02";

// The window is declared after the timers and the dialogs, so it and the cards in it are destroyed
// before them, and before the database and the container of the base class. That order matters
// because a card with a pending edit still saves while it is being deleted.
struct CardFixture : StateFixture {
    FakeUiTimers timers;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<ControlWindow> window;

    explicit CardFixture(const AppLocalizations& l10n = AppLocalizations::zh()) {
        // Dialogs and date are set before a card exists, so a card finds the scripted dialogs and
        // starts on day1.
        installDialogs(*container, dialogs);
        container->set(selectedDateProvider, std::string(day1));
        window = std::make_unique<ControlWindow>(l10n, false, QSize(900, 1100));
    }
    // The card becomes a child of the window's body, which owns it unless a test deletes it
    // earlier. The window is shown because isVisible() is false for children of a hidden window,
    // and keyboard focus needs it as well.
    template <class W> W* card() {
        auto* w = window->add(new W(*container, window->body));
        window->show();
        return w;
    }
    // Day-log writes after the rows were made.
    int dayLogUpdates() {
        int n = 0;
        // An entry that mentions "mode" is taken as the creation of the row and left out, as is an
        // entry without a payload. Tests compare the count with one taken before the edit, so
        // earlier updates do not matter.
        for (const auto& row : oplog())
            if (row.entityTable == "day_log" && row.payload && row.payload->find("\"mode\"") == std::string::npos) ++n;
        return n;
    }
    // Reads through a new repository object, so the answer comes from the database and not from a
    // card. The row for the date must exist.
    DayLogData row(const std::string& date) { return *ZenPlotRepositories(*db, "dev-x").dayLog.findByDate(date); }
    // The one pending save timer; fails the test when none or several are armed.
    FakeUiTimer* pending() {
        auto armed = timers.armed();
        EXPECT_EQ(armed.size(), 1u);
        return armed.empty() ? nullptr : armed.front();
    }
    void firePending() {
        if (auto* t = pending()) t->fire();
    }
    // A missing widget fails the test but does not stop it, and null is returned; tap, text and
    // type therefore check the pointer before using it.
    template <class T = QWidget> T* find(const QString& key) {
        auto* w = window->window.findChild<T*>(key);
        EXPECT_NE(w, nullptr) << key.toStdString();
        return w;
    }
    void tap(const QString& key) {
        auto* w = find(key);
        if (!w) return;
        // Sends a real mouse press and release to the middle of the widget, so it also works for
        // plain widgets that have no click().
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    QString text(const QString& key) {
        auto* l = find<ShellLabel>(key);
        return l ? l->text() : QString();
    }
    void type(const QString& key, const QString& keys) {
        auto* edit = find<QPlainTextEdit>(key);
        if (!edit) return;
        edit->setFocus();
        // The cursor goes to the end, so repeated calls append to the text already there.
        edit->moveCursor(QTextCursor::End);
        // Key events carry ASCII only; other text arrives as an input method would put it.
        bool ascii = true;
        for (QChar c : keys) ascii = ascii && c.unicode() < 128;
        if (ascii) QTest::keyClicks(edit, keys);
        else edit->insertPlainText(keys);
    }
    // Another device changes the day's row.
    ZenPlotRepositories other{*db, std::string("dev-b")};
};

TEST(MoodCard, AMomentOfTypingWritesOnce700msAfterTheLastKey) {
    CardFixture f;
    f.card<MoodSection>();
    const int before = f.dayLogUpdates();
    // Each key leaves exactly one timer armed, again with the full 700 ms, and nothing written.
    // Typing that goes on therefore keeps postponing the save.
    for (QChar c : QStringLiteral("calm day")) {
        f.type("mood-note", QString(c));
        ASSERT_NE(f.pending(), nullptr);
        EXPECT_EQ(f.pending()->armed, std::chrono::milliseconds(700));
        EXPECT_EQ(f.dayLogUpdates(), before);
    }
    // The second field shares the timer with the first, so a single update carries both. The
    // stored next action has lost its outer blanks.
    f.type("mood-next-action", QStringLiteral("  call Li  "));
    f.firePending();
    EXPECT_EQ(f.dayLogUpdates(), before + 1);
    EXPECT_EQ(f.row(day1).moodNote, "calm day");
    EXPECT_EQ(f.row(day1).nextAction, "call Li");
    // Its own save announced the row again: the field keeps what was typed, blanks included.
    EXPECT_EQ(f.find<QPlainTextEdit>("mood-next-action")->toPlainText(), "  call Li  ");
    EXPECT_TRUE(f.timers.armed().empty());
}

TEST(MoodCard, ZeroScoresAndTheNotScoredMarkSetTheFailedFlagUntilTakenBack) {
    CardFixture f;
    f.card<MoodSection>();
    // A score of 0 sets the stored failed flag by itself, while the chip for marking the day stays
    // unselected. The flag thus has two sources, a zero score or the user's mark, and the card
    // keeps them apart.
    f.tap("mood-dim-efficiency-score-0");
    f.firePending();
    EXPECT_EQ(f.row(day1).mood1, 0);
    EXPECT_EQ(f.row(day1).moodFailed, 1);
    EXPECT_EQ(f.text("mood-dim-efficiency-value"), "0");
    auto* clear = f.find<QToolButton>("mood-dim-efficiency-clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), u8("清除这一维"));
    EXPECT_FALSE(f.find<ChipButton>("mood-mark-failed")->isSelected());

    // Clearing the dimension stores null, not 0, and with the zero gone the flag falls back to 0
    // as well.
    clear->click();
    f.firePending();
    EXPECT_EQ(f.row(day1).mood1, std::nullopt);
    EXPECT_EQ(f.row(day1).moodFailed, 0);
    EXPECT_EQ(f.text("mood-dim-efficiency-value"), u8("—"));

    f.tap("mood-dim-fulfillment-score-7");
    f.tap("mood-mark-failed");
    EXPECT_TRUE(f.find<ChipButton>("mood-mark-failed")->isSelected());
    // Clearing the scores leaves the user's own mark alone: the 7 disappears, but the failed flag
    // stays 1. The button then hides, as no score is left to clear.
    f.tap("mood-clear-all");
    f.firePending();
    EXPECT_EQ(f.row(day1).mood3, std::nullopt);
    EXPECT_EQ(f.row(day1).moodFailed, 1);
    EXPECT_FALSE(f.find("mood-clear-all")->isVisible());

    f.tap("mood-mark-failed");
    f.firePending();
    EXPECT_EQ(f.row(day1).moodFailed, 0);
    EXPECT_FALSE(f.find<ChipButton>("mood-mark-failed")->isSelected());
}

TEST(MoodCard, SeedsTheFlagFromTheRowOnlyWithoutAStoredZero) {
    struct Case {
        std::optional<std::int64_t> efficiency;
        std::int64_t failed;
        bool marked;
    };
    // The row stores a single flag for both sources, so the card has to work out where it came
    // from. A flag of 1 without a zero score must be the user's mark; with a stored 0 the score
    // explains it and the chip stays off.
    for (const Case& c : {Case{std::nullopt, 1, true}, Case{0, 1, false}, Case{5, 0, false}}) {
        CardFixture f;
        auto id = f.other.dayLog.ensureByDate(day1).id;
        DayLogCompanion change;
        change.mood1 = c.efficiency;
        change.moodFailed = c.failed;
        // Goes past the repository's save rules, so that the flag and the score can be set
        // independently of each other.
        f.db->dayLog().updateById(change, id);
        auto* card = f.card<MoodSection>();
        EXPECT_EQ(card->failedMarked(), c.marked) << c.failed;
        EXPECT_EQ(f.find<ChipButton>("mood-mark-failed")->isSelected(), c.marked);
    }
}

TEST(MoodCard, CountsRateDimensionsIncludingOlderSupportingScores) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        CardFixture f(*l10n);
        auto id = f.other.dayLog.ensureByDate(day1).id;
        DayLogCompanion change;
        // Just one supporting score is stored. It counts its dimension as rated, 1 of 5, and gives
        // the average 6 / 1 = 6.0, while the value shown for the dimension itself stays a dash.
        change.mood4 = std::int64_t(6);
        f.db->dayLog().updateById(change, id);
        f.card<MoodSection>();
        EXPECT_EQ(f.text("mood-rated-count"), u8(l10n->isEnglish() ? "1/5 rated" : "已评 1/5 维"));
        EXPECT_EQ(f.text("mood-average"), u8(l10n->isEnglish() ? "Avg 6.0" : "均分 6.0"));
        EXPECT_EQ(f.text("mood-dim-fulfillment-value"), u8("—"));
    }
}

TEST(MoodCard, EvidenceLineAndGroupHeader) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        CardFixture f(*l10n);
        f.other.dayLog.saveMood(f.other.dayLog.ensureByDate(day1).id,
                                MoodRules::summarize("", false,
                                                     {{MoodDimension::finishTask, 8},
                                                      {MoodDimension::diligent, 6}}),
                                "");
        f.card<MoodSection>();
        const bool en = l10n->isEnglish();
        // The evidence line lists the supporting scores of a dimension, including those not yet
        // rated.
        EXPECT_EQ(f.text("mood-supporting-fulfillment"),
                  u8(en ? "Evidence: Finish the task 8 · No excuses Unrated" : "佐证：保证完成任务 8 · 决不找借口 未评"));
        EXPECT_EQ(f.text("mood-supporting-efficiency"), u8(en ? "Evidence: Fast Unrated" : "佐证：快 未评"));
        // These three dimensions have no evidence line. The window is searched directly, because
        // the fixture's find would fail the test on a missing widget.
        for (const char* key : {"positiveMind", "selfEfficacy", "contribution"})
            EXPECT_EQ(f.window->window.findChild<QWidget*>(QStringLiteral("mood-supporting-") + key), nullptr) << key;
        auto* header = f.find("mood-group-day")->findChild<MoodGroupHeader*>();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->titleText(), u8(en ? "Daily core · updated daily" : "每日核心 · 每日更新"));
        // The two scores saved above, 8 and 6, make two of the three daily items count as rated.
        EXPECT_EQ(header->countText(), u8(en ? "3 items · 2 rated" : "3 项 · 已评 2"));
        auto* week = f.find("mood-group-week")->findChild<MoodGroupHeader*>();
        EXPECT_EQ(week->titleText(), u8(en ? "Weekly add-on · updated weekly" : "每周补充 · 每周更新"));
    }
}

TEST(DayLogCards, ALanguageSwitchRelabelsWithoutTouchingTheValues) {
    CardFixture f;
    auto* mood = f.window->add(new MoodSection(*f.container, f.window->body));
    auto* review = f.window->add(new ReviewSection(*f.container, f.window->body));
    f.window->show();
    // One edit in each card, neither saved yet, so that the language switch meets pending values.
    f.tap("mood-dim-fulfillment-score-6");
    f.type("review-good", "steady");
    f.window->scope->setLocalizations(AppLocalizations::en());
    EXPECT_EQ(f.text("mood-rated-count"), "1/5 rated");
    EXPECT_EQ(f.text("mood-dim-fulfillment-label"), "Keeps promises");
    EXPECT_EQ(f.find<ChipButton>("mood-mark-failed")->option().label, "Not scored today");
    EXPECT_EQ(f.find<DialogButton>("review-save-to-day")->text(), "Save to today");
    EXPECT_EQ(f.find<QPlainTextEdit>("review-good")->toPlainText(), "steady");
    EXPECT_EQ(mood->scores().at(MoodDimension::keepPromise), 6);
    // Each card has its own timer, and both are still armed: the switch neither saved nor dropped
    // an edit. The fixture's pending() expects exactly one timer and would fail here.
    EXPECT_EQ(f.timers.armed().size(), 2u);
    (void)review;
}

// Screen readers get each text area's caption and a painted line's text, in the language shown.
TEST(DayLogCards, TextAreasAndPaintedLinesAreNamedForScreenReaders) {
    CardFixture f;
    f.window->add(new MoodSection(*f.container, f.window->body));
    f.window->add(new ReviewSection(*f.container, f.window->body));
    f.window->show();
    // Both languages are set on the same cards, so the second round shows that the names follow a
    // switch and are not fixed at construction.
    for (const AppLocalizations* l : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        f.window->scope->setLocalizations(*l);
        const std::pair<const char*, QString> fields[] = {
            {"review-learning", l->reviewLearningLabel()}, {"review-good", l->reviewGoodLabel()},
            {"review-improve", l->reviewImproveLabel()},   {"mood-note", l->moodNoteLabel()},
            {"mood-next-action", l->moodNextActionLabel()},
        };
        for (const auto& [key, caption] : fields) {
            ASSERT_FALSE(caption.isEmpty());
            EXPECT_EQ(f.find<QPlainTextEdit>(key)->accessibleName(), caption) << key;
        }
        auto* count = f.find<ShellLabel>("mood-rated-count");
        EXPECT_FALSE(count->text().isEmpty());
        EXPECT_EQ(count->accessibleName(), count->text());
    }
}

TEST(MoodCard, AFailedTimedSaveShowsInTheCardAndKeepsTheValues) {
    CardFixture f;
    f.card<MoodSection>();
    // The card has already created the day's row, so its save is an UPDATE and runs into this
    // trigger. The abort message comes back as the error text.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON day_log BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    f.type("mood-note", "tired");
    f.firePending();
    auto* error = f.find<ShellLabel>("mood-save-error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith(u8("写入失败："))) << error->text().toStdString();
    EXPECT_TRUE(error->text().contains("disk is full"));
    EXPECT_EQ(f.find<QPlainTextEdit>("mood-note")->toPlainText(), "tired");

    f.db->executeScript("DROP TRIGGER refuse;");
    // The next key arms a new save. It writes the complete field, so the text from the failed
    // attempt is stored along with it, and the success hides the error.
    f.type("mood-note", "!");
    f.firePending();
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(f.row(day1).moodNote, "tired!");
}

// The save rules both cards share, run once per card.
struct CardKind {
    const char* name;
    std::function<QWidget*(CardFixture&)> make;
    const char* field;
    std::function<std::string(const DayLogData&)> stored;
    std::function<void(ZenPlotRepositories&, const std::string& id, const std::string& text)> writeElsewhere;
};

std::vector<CardKind> cardKinds() {
    return {
        {"mood", [](CardFixture& f) -> QWidget* { return f.card<MoodSection>(); }, "mood-note",
         [](const DayLogData& r) { return r.moodNote; },
         [](ZenPlotRepositories& repos, const std::string& id, const std::string& text) {
             // Saves a mood with this note, no scores, no mark and an empty next action.
             repos.dayLog.saveMood(id, MoodRules::summarize(text, false, {}), "");
         }},
        {"review", [](CardFixture& f) -> QWidget* { return f.card<ReviewSection>(); }, "review-good",
         [](const DayLogData& r) { return r.good; },
         [](ZenPlotRepositories& repos, const std::string& id, const std::string& text) {
             // The second entry of the draft is the one that reaches the good field; the others
             // are saved empty.
             repos.dayLog.saveReview(id, ReviewDraft{"", text, "", "", ""});
         }},
    };
}

TEST(DayLogCards, LeavingWritesOnlyAPendingEditAndOnlyOnce) {
    for (const CardKind& kind : cardKinds()) {
        SCOPED_TRACE(kind.name);
        {
            CardFixture f;
            QWidget* card = kind.make(f);
            const int before = f.dayLogUpdates();
            f.type(kind.field, "kept");
            card->hide(); // the page leaves the screen 100 ms after the edit
            EXPECT_EQ(f.dayLogUpdates(), before + 1);
            EXPECT_EQ(kind.stored(f.row(day1)), "kept");
            EXPECT_TRUE(f.timers.armed().empty());
            // Hiding has already written the edit, so the deletion finds nothing pending and must
            // not write again.
            delete card;
            EXPECT_EQ(f.dayLogUpdates(), before + 1);
        }
        {
            CardFixture f;
            QWidget* card = kind.make(f);
            const int before = f.dayLogUpdates();
            // Without an edit, neither hiding, showing nor deleting the card may write. An idle
            // save would put a needless change into the log.
            card->hide();
            card->show();
            delete card;
            EXPECT_EQ(f.dayLogUpdates(), before);
        }
        {
            CardFixture f;
            QWidget* card = kind.make(f);
            f.type(kind.field, "typed");
            delete card; // gone with the save still pending
            EXPECT_EQ(kind.stored(f.row(day1)), "typed");
        }
    }
}

TEST(DayLogCards, AFailedWriteOnLeavingIsShownAsATransientMessageAndKeptPending) {
    for (const CardKind& kind : cardKinds()) {
        SCOPED_TRACE(kind.name);
        CardFixture f;
        QWidget* card = kind.make(f);
        f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON day_log BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
        f.type(kind.field, "kept");
        card->hide();
        // Searched in the whole window, because the card is hidden by now and could not show the
        // message itself.
        auto* line = f.window->window.findChild<QWidget*>("failure-notice");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->accessibleName().startsWith(u8("写入失败："))) << line->accessibleName().toStdString();
        EXPECT_TRUE(line->accessibleName().contains("disk is full"));
        // Still pending: the next chance writes it.
        f.db->executeScript("DROP TRIGGER refuse;");
        // Deleting the card is the next chance to save; with the trigger gone the kept edit gets
        // through.
        delete card;
        EXPECT_EQ(kind.stored(f.row(day1)), "kept");
    }
}

TEST(DayLogCards, APendingEditGoesToItsOwnDayBeforeTheNextDayShows) {
    for (const CardKind& kind : cardKinds()) {
        SCOPED_TRACE(kind.name);
        CardFixture f;
        // Day two gets its own text first, so an edit written to the wrong day would be noticed.
        kind.writeElsewhere(f.other, f.other.dayLog.ensureByDate(day2).id, "day two");
        kind.make(f);
        f.type(kind.field, "day one");
        // Changing the date saves and reloads before set() returns: the pending text goes to the
        // row of day one, and then the field is filled from day two. In the opposite order the
        // edit would be lost or stored under the new date.
        f.container->set(selectedDateProvider, std::string(day2));
        EXPECT_EQ(kind.stored(f.row(day1)), "day one");
        EXPECT_EQ(kind.stored(f.row(day2)), "day two");
        EXPECT_EQ(f.find<QPlainTextEdit>(kind.field)->toPlainText(), "day two");
        EXPECT_TRUE(f.timers.armed().empty());
        const int before = f.dayLogUpdates();
        // Going back without having typed anything reloads day one and writes nothing.
        f.container->set(selectedDateProvider, std::string(day1));
        EXPECT_EQ(f.find<QPlainTextEdit>(kind.field)->toPlainText(), "day one");
        EXPECT_EQ(f.dayLogUpdates(), before);
    }
}

TEST(DayLogCards, AnotherWriterReseedsAnUntouchedCardAndLeavesAnEditedOneAlone) {
    for (const CardKind& kind : cardKinds()) {
        SCOPED_TRACE(kind.name);
        CardFixture f;
        kind.make(f);
        const std::string id = f.row(day1).id;
        // With no edit pending, the card takes over the foreign text at once.
        kind.writeElsewhere(f.other, id, "from the phone");
        EXPECT_EQ(f.find<QPlainTextEdit>(kind.field)->toPlainText(), "from the phone");

        f.type(kind.field, " and mine");
        // The field was edited and is not yet saved, so this newer text is not shown. When the
        // timer fires, the card's own text replaces it in the row.
        kind.writeElsewhere(f.other, id, "second sync");
        EXPECT_EQ(f.find<QPlainTextEdit>(kind.field)->toPlainText(), "from the phone and mine");
        f.firePending();
        EXPECT_EQ(kind.stored(f.row(day1)), "from the phone and mine");
    }
}

TEST(ReviewCard, APauseWritesOneUpdateCarryingTheKeptTexts) {
    CardFixture f;
    DayLogCompanion kept;
    // The card saves the review as a whole, but these two texts are not among the three fields
    // typed into below. It has to carry them along, or the save would empty them.
    kept.controllable = std::string("sleep early");
    kept.uncontrollable = std::string("rain");
    f.db->dayLog().updateById(kept, f.other.dayLog.ensureByDate(day1).id);
    f.card<ReviewSection>();
    const int before = f.dayLogUpdates();
    // Three fields in a row share one timer and end in one update.
    f.type("review-learning", "L");
    f.type("review-good", " G ");
    f.type("review-improve", "I");
    f.firePending();
    EXPECT_EQ(f.dayLogUpdates(), before + 1);
    const DayLogData row = f.row(day1);
    EXPECT_EQ(row.learning, "L");
    // Review texts are stored as typed, blanks included, unlike the next action of the mood card.
    EXPECT_EQ(row.good, " G ");
    EXPECT_EQ(row.improve, "I");
    EXPECT_EQ(row.controllable, "sleep early");
    EXPECT_EQ(row.uncontrollable, "rain");
}

TEST(ReviewCard, SaveToTodayWritesOnceAndCancelsTheTimer) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        CardFixture f(*l10n);
        auto* card = f.card<ReviewSection>();
        const int before = f.dayLogUpdates();
        f.type("review-learning", "now");
        // The button saves immediately. The timer armed by typing is cancelled with it, since
        // otherwise the same text would be written a second time by the timer or by the deletion
        // below.
        f.find<DialogButton>("review-save-to-day")->click();
        EXPECT_EQ(f.dayLogUpdates(), before + 1);
        EXPECT_TRUE(f.timers.armed().empty());
        EXPECT_EQ(card->noticeText(), u8(l10n->isEnglish() ? "Saved to today's log" : "已保存到当日日志"));
        EXPECT_EQ(card->noticeKind(), ReviewSection::NoticeKind::success);
        delete card;
        EXPECT_EQ(f.dayLogUpdates(), before + 1);
    }
}

TEST(ReviewCard, SaveToTodayShowsItsFailureInTheNotice) {
    CardFixture f;
    auto* card = f.card<ReviewSection>();
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON day_log BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    f.type("review-learning", "x");
    f.find<DialogButton>("review-save-to-day")->click();
    // The button's failure appears in the card's notice, and the button stays enabled so that the
    // save can be repeated.
    EXPECT_EQ(card->noticeKind(), ReviewSection::NoticeKind::failure);
    EXPECT_TRUE(card->noticeText().value_or("").contains("disk is full"));
    EXPECT_TRUE(f.find("review-save-to-day")->isEnabled());
}

TEST(ReviewCard, Excerpts) {
    const QString sixty(60, QChar(u'字'));
    struct Case {
        QString text, excerpt;
    };
    // The excerpt ends at the first Chinese full stop, exclamation mark, semicolon or line break,
    // which is itself dropped, and blanks around it are trimmed. An ASCII full stop does not end
    // it. A text of 60 characters is cut to 40 plus an ellipsis, while one of exactly 40 stays
    // whole. A mark at the very start leaves an empty excerpt.
    const Case cases[] = {
        {"  ", ""},
        {"First sentence. Second one.", "First sentence. Second one."},
        {QStringLiteral("今天学会了复盘。明天继续"), QStringLiteral("今天学会了复盘")},
        {"ok! more", "ok"},
        {" a ; b", "a"},
        {"line one\nline two", "line one"},
        {sixty, sixty.left(40) + QStringLiteral("…")},
        {QString(40, QChar('x')), QString(40, QChar('x'))},
        {QStringLiteral("；leading cut"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(reviewExcerpt(c.text), c.excerpt) << c.text.toStdString();
}

TEST(ReviewCard, ProjectPickerAnswersWithTheChosenProject) {
    ControlWindow w;
    w.show();
    ProjectPickDialog dialog(w.body, {{"p1", "A"}, {"p2", "B"}});
    EXPECT_EQ(dialog.chosen(), std::nullopt);
    auto* option = dialog.findChild<QAbstractButton*>("pick-project-p2");
    ASSERT_NE(option, nullptr);
    // The dialog is never run modally; a click on an option both stores the choice and accepts the
    // dialog.
    option->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), QStringLiteral("p2"));
}

struct FilingFixture : CardFixture {
    using CardFixture::CardFixture;
    // Inserts the project row directly, with a given id and status, so that the tests can refer to
    // it by name.
    void project(const std::string& id, const std::string& name, const std::string& status, std::int64_t createdAt) {
        auto row = ProjectCompanion::insert(
            {.id = id, .name = name, .createdAt = createdAt, .updatedAt = createdAt, .originDeviceId = "dev-a"});
        row.status = status;
        db->project().insert(row);
    }
    // Ordering by rowid returns the rows in the order in which they were inserted.
    std::vector<ProjectIncrementData> increments() { return db->projectIncrement().select({.orderBy = "rowid"}); }
};

TEST(ReviewCard, FilingToTheOnlyActiveProject) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        FilingFixture f(*l10n);
        f.project("p1", "Thesis", "active", 1);
        // A finished project is no candidate, so one remains and no dialog opens.
        f.project("p2", "Old", "done", 2);
        auto* card = f.card<ReviewSection>();
        f.type("review-learning", "Spacing helps. Really");
        f.type("review-good", QStringLiteral("早起写作。很顺"));
        f.find<DialogButton>("review-increment-to-project")->click();
        EXPECT_TRUE(f.dialogs->calls.empty());
        const auto rows = f.increments();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].projectId, "p1");
        EXPECT_EQ(rows[0].date, day1);
        // The progress joins the excerpts of two fields, good before learning. The first is cut at
        // its Chinese full stop; the second keeps its ASCII one and stays whole. The separator
        // follows the language of the card.
        EXPECT_EQ(rows[0].progress, (l10n->isEnglish() ? QStringLiteral("早起写作; Spacing helps. Really")
                                                       : QStringLiteral("早起写作；Spacing helps. Really"))
                                        .toStdString());
        EXPECT_EQ(rows[0].nextStep, "");
        EXPECT_EQ(card->noticeText(), l10n->isEnglish() ? "Filed to \"Thesis\"" : QStringLiteral("已记到「Thesis」"));
    }
}

TEST(ReviewCard, FilingAsksAmongSeveralAndStopsWhenDismissed) {
    FilingFixture f;
    f.project("p1", "A", "active", 1);
    f.project("p2", "B", "active", 2);
    f.project("p3", "C", "paused", 3);
    auto* card = f.card<ReviewSection>();
    f.type("review-improve", "do less");
    // An empty pick plays a dismissed dialog: nothing is filed and no notice appears.
    f.dialogs->projectPicks.push_back(std::nullopt);
    f.find<DialogButton>("review-increment-to-project")->click();
    EXPECT_TRUE(f.increments().empty());
    EXPECT_EQ(card->noticeText(), std::nullopt);
    ASSERT_EQ(f.dialogs->projectPickRequests.size(), 1u);
    // Two projects are offered, as the paused one is left out.
    ASSERT_EQ(f.dialogs->projectPickRequests[0].size(), 2u);
    EXPECT_EQ(f.dialogs->projectPickRequests[0][1].name, "B");

    f.dialogs->projectPicks.push_back(QStringLiteral("p2"));
    f.find<DialogButton>("review-increment-to-project")->click();
    ASSERT_EQ(f.increments().size(), 1u);
    EXPECT_EQ(f.increments()[0].projectId, "p2");
    // The improve text goes into the next step, and the progress stays empty because good and
    // learning are.
    EXPECT_EQ(f.increments()[0].nextStep, "do less");
    EXPECT_EQ(f.increments()[0].progress, "");
}

TEST(ReviewCard, FilingNeedsTextAndAnActiveProject) {
    {
        FilingFixture f;
        f.project("p1", "A", "active", 1);
        auto* card = f.card<ReviewSection>();
        // Blanks alone count as empty, so the button answers with a hint instead of filing.
        f.type("review-good", "   ");
        f.find<DialogButton>("review-increment-to-project")->click();
        EXPECT_EQ(card->noticeText(), QStringLiteral("三段都还空着，先写一句再记"));
        EXPECT_EQ(card->noticeKind(), ReviewSection::NoticeKind::information);
        EXPECT_TRUE(f.increments().empty());
    }
    {
        FilingFixture f;
        f.project("p1", "A", "paused", 1);
        f.card<ReviewSection>();
        // The card itself is shown, so it is the button alone that hides when no project is
        // active.
        EXPECT_FALSE(f.find("review-increment-to-project")->isVisible());
    }
}

} // namespace
} // namespace zp::test
