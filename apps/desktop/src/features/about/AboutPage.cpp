/*
 * Builds one column of sections with a table of contents near the top, and keeps its texts in step
 * with the language and the release check. The constructor creates the widgets once; relabel then
 * fills in the translated texts and ends with render, which sets what depends on the page state.
 * Button presses go to the state object, whose changed signal runs render again. A press on a
 * contents entry scrolls the enclosing scroll area, if there is one, to that section's title.
 * Contents entries and section titles are matched by index, 0 to 6.
 */
#include "apps/desktop/src/features/about/AboutPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/about/AboutPageState.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// A small text entry of the table of contents.
class TocEntry : public QAbstractButton {
public:
    // The text is not set here: relabel supplies it, and the Maximum policy keeps the entry from
    // growing wider than that text needs.
    TocEntry(const QString& key, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // Measures with the same font that paintEvent draws with, so the centred text has 4 pixels to
    // spare on each side and 3 above and below.
    QSize sizeHint() const override {
        const QFontMetrics fm(labelFont());
        return {fm.horizontalAdvance(text()) + 8, fm.height() + 6};
    }

protected:
    void enterEvent(QEnterEvent* e) override {
        hovered_ = true;
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        hovered_ = false;
        update();
        QAbstractButton::leaveEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        QFont f = labelFont();
        f.setUnderline(hovered_ || hasFocus());
        p.setFont(f);
        p.setPen(t.accentInk);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    QFont labelFont() const { return shellFont(this, ShellFace::ui, 12.5, QFont::Medium); }
    bool hovered_ = false;
};

} // namespace

// Adds the widgets in reading order, connects the buttons and calls relabel last, because relabel
// writes to titles, entries and labels that must exist by then. The repository address and the
// developer name are set here, as they do not change with the language.
AboutPage::AboutPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), state_(std::make_unique<AboutPageState>(container)), scroll_(new QPropertyAnimation(this)) {
    setObjectName(QStringLiteral("about-page"));
    // The animated property is a scroll bar's value; scrollToSection picks the bar for each run.
    scroll_->setPropertyName("value");
    scroll_->setDuration(kScrollMillis);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto text = [this](const QString& key, TokenRole colour = &ThemeTokens::ink2, double size = 13.5) {
        ShellLabel* label = reviewLabel(key, colour, size, this);
        label->setWordWrap(true);
        return label;
    };

    title_ = reviewLabel(QStringLiteral("about-title"), &ThemeTokens::ink, 22, this, QFont::Medium);
    column->addWidget(title_);
    intro_ = text(QStringLiteral("about-intro"));
    column->addWidget(intro_);

    auto* toc = new QWidget(this);
    toc->setObjectName(QStringLiteral("about-toc"));
    auto* tocFlow = new FlowLayout(toc, 12, 4);
    tocFlow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kSectionCount; ++i) {
        auto* entry = new TocEntry(QStringLiteral("about-toc-%1").arg(i), toc);
        tocEntries_[i] = entry;
        tocFlow->addWidget(entry);
        // Captures the index, not the title widget, which is created only further down.
        onGuardedPress(entry, this, "about.toc", [this, i] { scrollToSection(i); });
    }
    column->addWidget(toc);

    // Fills one slot of anchors_; all seven must be filled before relabel reads them. The indices
    // have to follow the order of tocTexts in relabel.
    auto section = [&](int index) {
        ShellLabel* anchor = reviewLabel(QStringLiteral("about-section-%1").arg(index), &ThemeTokens::ink, 16, this,
                                         QFont::DemiBold);
        anchor->setContentsMargins(0, 14, 0, 0);
        anchors_[index] = anchor;
        column->addWidget(anchor);
    };

    section(0);
    version_ = reviewLabel(QStringLiteral("about-version"), &ThemeTokens::ink, 13.5, this);
    column->addWidget(version_);
    check_ = new OutlineButton(QStringLiteral("about-check-update"), {}, this);
    upgrade_ = new OutlineButton(QStringLiteral("about-online-upgrade"), {}, this);
    upgrade_->setEnabled(false);
    column->addLayout(buttonLine({check_, upgrade_}));
    upgradeReason_ = text(QStringLiteral("about-online-upgrade-reason"), &ThemeTokens::meta, 12);
    column->addWidget(upgradeReason_);
    result_ = text(QStringLiteral("about-check-result"), &ThemeTokens::ink);
    column->addWidget(result_);
    copyResult_ = new OutlineButton(QStringLiteral("about-copy-result"), {}, this);
    openReleases_ = new OutlineButton(QStringLiteral("about-open-releases"), {}, this);
    column->addLayout(buttonLine({copyResult_, openReleases_}));

    section(1);
    changelog_ = text(QStringLiteral("about-changelog"));
    column->addWidget(changelog_);

    section(2);
    privacy_ = text(QStringLiteral("about-privacy"));
    column->addWidget(privacy_);

    section(3);
    repoUrl_ = reviewLabel(QStringLiteral("about-repo-url"), &ThemeTokens::ink, 13.5, this);
    repoUrl_->setText(QString::fromUtf8(kRepositoryUrl));
    column->addWidget(repoUrl_);
    openRepo_ = new OutlineButton(QStringLiteral("about-open-repo"), {}, this);
    copyRepo_ = new OutlineButton(QStringLiteral("about-copy-repo"), {}, this);
    column->addLayout(buttonLine({openRepo_, copyRepo_}));

    section(4);
    developer_ = reviewLabel(QStringLiteral("about-developer"), &ThemeTokens::ink, 13.5, this, QFont::Medium);
    developer_->setText(developerName());
    column->addWidget(developer_);
    developerLine_ = text(QStringLiteral("about-developer-profile"), &ThemeTokens::meta, 12.5);
    column->addWidget(developerLine_);
    openDeveloper_ = new OutlineButton(QStringLiteral("about-open-developer"), developerProfileUrl(), this);
    column->addLayout(buttonLine({openDeveloper_}));

    section(5);
    otherSoftware_ = text(QStringLiteral("about-other-software-empty"), &ThemeTokens::faint);
    column->addWidget(otherSoftware_);

    section(6);
    licenses_ = text(QStringLiteral("about-licenses"));
    column->addWidget(licenses_);
    column->addStretch(1);

    AboutPageState* s = state_.get();
    onGuardedPress(check_, this, "about.check-update", [s] { s->checkUpdate(); });
    // Copies the text as displayed, so the clipboard holds the wording of the current language.
    onGuardedPress(copyResult_, this, "about.copy-result", [this, s] { s->copyResult(result_->text()); });
    onGuardedPress(openReleases_, this, "about.open-releases", [s] { s->open(QString::fromUtf8(kReleasesUrl)); });
    onGuardedPress(openRepo_, this, "about.open-repo", [s] { s->open(QString::fromUtf8(kRepositoryUrl)); });
    onGuardedPress(copyRepo_, this, "about.copy-repo", [s] { s->copyRepoUrl(); });
    onGuardedPress(openDeveloper_, this, "about.open-developer", [s] { s->open(developerProfileUrl()); });
    connect(s, &AboutPageState::changed, this, [this] { render(); });

    relabel();
}

// The animation writes to a scroll bar the page does not own, so it stops first. The state object
// is destroyed after this body, and cutting its connection keeps render from running on a page
// that is being torn down.
AboutPage::~AboutPage() {
    scroll_->stop();
    disconnect(state_.get(), nullptr, this, nullptr);
}

// Runs at construction, on a language change and on a new parent, so it must be repeatable: it
// only overwrites texts and creates nothing.
void AboutPage::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    title_->setText(l10n.aboutTitle());
    intro_->setText(l10n.aboutIntro());
    const QString tocTexts[kSectionCount] = {l10n.aboutVersion(),          l10n.aboutChangelogTitle(),
                                             l10n.aboutPrivacyTitle(),     l10n.aboutRepositoryTitle(),
                                             l10n.aboutDeveloperTitle(),   l10n.aboutOtherSoftwareEntry(),
                                             l10n.aboutLicensesTitle()};
    for (int i = 0; i < kSectionCount; ++i) {
        // The array holds plain QWidget pointers; the cast is valid because the constructor puts
        // only TocEntry objects in it.
        static_cast<QAbstractButton*>(tocEntries_[i])->setText(tocTexts[i]);
        tocEntries_[i]->updateGeometry();
        // Section 5 takes a separate text for its title than for its contents entry; the other six
        // use one text for both.
        anchors_[i]->setText(i == 5 ? l10n.aboutOtherSoftwareTitle() : tocTexts[i]);
    }
    version_->setText(l10n.aboutVersion() + QStringLiteral("  ") + QString::fromUtf8(kAboutVersion));
    upgrade_->setText(l10n.aboutOnlineUpgrade());
    upgradeReason_->setText(l10n.aboutOnlineUpgradeReason());
    openReleases_->setText(l10n.aboutOpenReleases());
    changelog_->setText(l10n.aboutChangelog());
    privacy_->setText(l10n.aboutPrivacy());
    openRepo_->setText(l10n.open());
    developerLine_->setText(l10n.aboutDeveloperProfile());
    otherSoftware_->setText(l10n.aboutNoOtherSoftware());
    licenses_->setText(l10n.aboutLicenses());
    render();
}

// Derives texts, visibility and enabled flags from the state alone, so it can run after any
// change. While a check runs the result is empty, which hides the result line, the copy button and
// the releases button together.
void AboutPage::render() {
    const AppLocalizations& l10n = l10nOf(this);
    const AboutPageState& s = *state_;
    check_->setText(s.checking() ? l10n.aboutChecking() : l10n.aboutCheckUpdate());
    check_->setEnabled(!s.checking());
    const bool hasResult = s.result().has_value();
    result_->setVisible(hasResult);
    result_->setText(hasResult ? resultText(l10n, *s.result()) : QString());
    copyResult_->setVisible(hasResult);
    copyResult_->setText(s.resultCopied() ? l10n.aboutCopied() : l10n.aboutCopyResult());
    // The left operand guards the access: without a result the optional must not be dereferenced.
    openReleases_->setVisible(hasResult && s.result()->status == ReleaseCheckStatus::newer);
    copyRepo_->setText(s.repositoryCopied() ? l10n.aboutCopied() : l10n.aboutCopyUrl());
    for (auto* b : {check_, copyResult_, copyRepo_}) b->updateGeometry();
}

void AboutPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

bool AboutPage::event(QEvent* event) {
    // Built before it was placed (a scroll area's widget): the string table is the new parent's.
    if (event->type() == QEvent::ParentChange) relabel();
    return QWidget::event(event);
}

// at() throws for an index outside 0 to 6, while scrollToSection ignores one.
QWidget* AboutPage::sectionAnchor(int index) const { return anchors_.at(index); }

// Searches on each call, because the page may be moved to another parent; the nearest area wins.
QScrollArea* AboutPage::enclosingScrollArea() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

void AboutPage::scrollToSection(int index) {
    if (index < 0 || index >= kSectionCount) return;
    QScrollArea* area = enclosingScrollArea();
    QWidget* anchor = anchors_[index];
    if (!area || !area->widget() || !anchor->isVisible()) return;
    QScrollBar* bar = area->verticalScrollBar();
    // The title's position within the scrolled content, limited to what the bar can reach: a title
    // at 900 with a maximum of 700 gives 700, so a late section may stop below the top edge.
    const int target = std::clamp(anchor->mapTo(area->widget(), QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
    // Ends a scroll still under way, which would otherwise go on writing to the bar; the new one
    // starts from wherever the bar stands.
    scroll_->stop();
    if (reducedMotion()) {
        bar->setValue(target);
        return;
    }
    scroll_->setTargetObject(bar);
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

} // namespace zp
