#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/tests/StateFixture.h"
#include "core_data/repositories/SettingsRepository.h"

#include <QDialog>
#include <QEvent>

#include <gtest/gtest.h>

using namespace zp;

namespace {

QStringList allTexts(const AppLocalizations& l) {
    QStringList out;
#define ZP_TEXT_OF(name) out << l.name();
    ZP_APP_L10N_TEXTS(ZP_TEXT_OF)
#undef ZP_TEXT_OF
    out << l.domainWeekdayFull() << l.todayStallHint("P", 3) << l.calendarMonthLabel("2025-03");
    return out;
}

// A widget that labels itself from the scope, as screens do.
class Probe : public QWidget {
public:
    explicit Probe(QWidget* parent) : QWidget(parent) { relabel(); }
    QStringList texts;
    int labels = 0;

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) relabel();
        QWidget::changeEvent(e);
    }

private:
    void relabel() {
        texts = allTexts(L10nScope::of(this));
        ++labels;
    }
};

class L10nScoped : public ::testing::Test, protected test::StateFixture {
protected:
    L10nScope scope;
    QWidget* page = new QWidget;
    Probe* onPage = nullptr;
    Probe* deep = nullptr;
    Probe* inDialog = nullptr;

    void SetUp() override {
        scope.bindTo(*container);
        scope.setChild(page);
        onPage = new Probe(page);
        deep = new Probe(new QWidget(page));
        inDialog = new Probe(new QDialog(page));
    }
    std::vector<Probe*> probes() const { return {onPage, deep, inDialog}; }
    PreferencesStore& store() { return *container->read(preferencesStoreProvider); }
};

} // namespace

TEST_F(L10nScoped, SwitchingTheLanguageRelabelsEveryDependant) {
    for (auto* p : probes()) EXPECT_EQ(p->texts, allTexts(AppLocalizations::zh()));

    store().setLanguage(AppLanguage::en);
    EXPECT_EQ(&scope.localizations(), &AppLocalizations::en());
    for (auto* p : probes()) {
        EXPECT_EQ(p->texts, allTexts(AppLocalizations::en()));
        EXPECT_EQ(p->labels, 2);
    }

    // Other preferences, or the same language again, leave the labels alone.
    store().setAccent(AppAccent::blue);
    store().setLanguage(AppLanguage::en);
    scope.setLocalizations(AppLocalizations::en());
    for (auto* p : probes()) EXPECT_EQ(p->labels, 2);

    store().setLanguage(AppLanguage::zh);
    for (auto* p : probes()) {
        EXPECT_EQ(p->texts, allTexts(AppLocalizations::zh()));
        EXPECT_EQ(p->labels, 3);
    }
}

TEST_F(L10nScoped, UnknownStoredLanguagesFallBackToChinese) {
    auto settings = container->read(settingsRepositoryProvider);
    const std::pair<const char*, const AppLocalizations*> cases[] = {
        {"en", &AppLocalizations::en()}, {"fr", &AppLocalizations::zh()}, {"en", &AppLocalizations::en()},
        {"EN", &AppLocalizations::zh()}, {"en", &AppLocalizations::en()}, {"en-US", &AppLocalizations::zh()},
        {"en", &AppLocalizations::en()}, {"", &AppLocalizations::zh()},
    };
    for (const auto& [stored, table] : cases) {
        settings->set("locale", stored);
        EXPECT_EQ(&scope.localizations(), table) << stored;
        EXPECT_EQ(onPage->texts, allTexts(*table)) << stored;
    }
}

TEST(L10nLookup, StrictLookupOutsideAScopeIsAProgrammingErrorAndLenientGivesChinese) {
    QWidget loose;
    try {
        L10nScope::of(&loose);
        ADD_FAILURE();
    } catch (const ProgrammingError& e) {
        EXPECT_EQ(e.summary(), "找不到 L10nScope，取不到文案表。");
        EXPECT_EQ(e.description(),
                  "AppLocalizations.of(context) 只能用在 L10nScope 的子树里，而当前 context 的上方没有 L10nScope。");
        EXPECT_EQ(e.hints().size(), 2);
    }
    EXPECT_EQ(&l10nOf(&loose), &AppLocalizations::zh());

    L10nScope scope(AppLocalizations::en());
    auto* inside = new QWidget(&scope);
    EXPECT_EQ(&l10nOf(inside), &AppLocalizations::en());
    EXPECT_EQ(&L10nScope::of(inside), &AppLocalizations::en());
}

TEST(L10nLookup, EveryWidgetBelowTheScopeRelabelsExactlyOnce) {
    L10nScope scope(AppLocalizations::zh());
    // Nested readers: a reader inside a reader must not hear the switch twice.
    auto* outer = new Probe(&scope);
    auto* inner = new Probe(outer);

    // A reader made where a destroyed one lived must still be reached.
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    auto* first = new (storage) Probe(&scope);
    first->~Probe();
    auto* reborn = new (storage) Probe(&scope);
    ASSERT_EQ(static_cast<void*>(reborn), static_cast<void*>(first));

    scope.setLocalizations(AppLocalizations::en());
    for (Probe* p : {outer, inner, reborn}) {
        EXPECT_EQ(p->labels, 2);
        EXPECT_EQ(p->texts, allTexts(AppLocalizations::en()));
    }
    reborn->~Probe();
}
