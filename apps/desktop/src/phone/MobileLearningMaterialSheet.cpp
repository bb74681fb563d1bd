/*
 * Collects a new learning material with its sections, weekdays, start day and reminder, and saves
 * it as category, material, sections and plan. The constructor builds the form and its defaults,
 * and the handlers keep the chosen values in members that save reads. Save checks all input before
 * the first write, then runs the writes inside action_, which remembers finished steps so that
 * another try continues after them. Anything that can run other code, such as the day picker or
 * the saved signal, is followed by a check that the sheet still exists.
 */
#include "apps/desktop/src/phone/MobileLearningMaterialSheet.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace zp {

namespace {

std::vector<LearningCategoryData> listedCategories(ProviderContainer& container) {
    std::vector<LearningCategoryData> rows;
    // The rows are returned right after this call, so it relies on the watch delivering its first
    // rows before it returns. The handle lives until the end of the function, which turns the
    // watch into a single read.
    auto handle = container.read(learningRepositoryProvider)->watchCategories([&rows](const auto& r) { rows = r; });
    return rows;
}

QString sectionTitle(int number) { return QStringLiteral("第 %1 节").arg(number); }

std::string sectionsText(const std::vector<LearningSectionDraft>& drafts) {
    std::string out;
    // Gives a text to compare one set of sections with another: a section "A" of 15 minutes
    // becomes "A", a line break, "15" and a line break. A change of title, minutes or order
    // changes the text.
    for (const auto& d : drafts) out += d.title + '\n' + std::to_string(d.minutes) + '\n';
    return out;
}

} // namespace

MobileLearningMaterialSheet::MobileLearningMaterialSheet(ProviderContainer& container, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-learning-material-sheet"), L10nScope::of(parent).mobileLearningNewMaterial(),
                  parent),
      container_(container),
      action_(QStringLiteral("mobile-learning-material"),
              [this](const AppLocalizations& l, const QString& e) {
                  // Keeps the plain error text beside the translated message, because save shows
                  // it in the sheet's own error line afterwards.
                  lastError_ = e;
                  return l.mobileLearningDownloadFailed(e);
              }),
      weekdays_{1, 2, 3, 4, 5, 6, 7}, startDay_(container.read(todayProvider)) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    titleLabel()->setObjectName(QStringLiteral("mobile-learning-material-titlebar"));
    // The form is taller than the phone: it scrolls under the title.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("mobile-learning-material-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    form->setAutoFillBackground(false);
    scroll->setWidget(form);
    // The form and the viewport both stop filling their background, so the sheet's own surface
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch gives the scroll area the free height of the body, and the sheet's layout below
    // gives the body the free height of the sheet; both are needed for the form to grow.
    body()->addWidget(scroll, 1);
    // The sheet may take the full height: the form, not the space under the buttons, grows.
    if (auto* sheetColumn = qobject_cast<QVBoxLayout*>(layout())) sheetColumn->setStretchFactor(body(), 1);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(6);
    auto caption = [&](const QString& text) { column->addWidget(mobile_ui::label(text, 12, t.ink2, form)); };
    auto field = [&](const QString& label, const QString& key) {
        caption(label);
        auto* e = new QLineEdit(form);
        e->setObjectName(key);
        mobile_ui::followFieldColours(e);
        column->addWidget(e);
        return e;
    };
    // The fields are created in the order in which they appear, since each call adds its caption
    // and its input to the end of the column.
    category_ = field(l.mobileLearningCategoryLabel(), QStringLiteral("mobile-learning-material-category"));
    title_ = field(l.mobileLearningMaterialTitleLabel(), QStringLiteral("mobile-learning-material-name"));
    url_ = field(l.mobileLearningSourceUrlLabel(), QStringLiteral("mobile-learning-material-url"));
    url_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    caption(l.mobileLearningSectionsLabel());
    // One caption line for the columns of every section row.
    auto* heads = new QHBoxLayout;
    heads->setSpacing(6);
    heads->addWidget(mobile_ui::label(l.mobileLearningSectionTitleLabel(), 11, t.meta, form), 1);
    auto* minutesHead = mobile_ui::label(l.mobileLearningMinutesLabel(), 11, t.meta, form);
    // The width of the minutes field, one gap and the remove button of a section row: 64 + 6 + 32
    // = 102. It must follow the sizes in appendSection, or the caption no longer stands over its
    // column.
    minutesHead->setFixedWidth(64 + 6 + 32);
    heads->addWidget(minutesHead);
    column->addLayout(heads);
    sectionRows_ = new QVBoxLayout;
    sectionRows_->setSpacing(6);
    // The rows' layout has to be in the column before the first section is appended, because
    // appendSection takes the parent widget from it.
    column->addLayout(sectionRows_);
    appendSection(sectionTitle(1));
    appendSection(sectionTitle(2));
    auto* add = mobile_ui::button(l.mobileLearningAddSectionAction(), QStringLiteral("mobile-learning-material-add-section"),
                                  form);
    add->setFlat(true);
    mobile_ui::setTextColor(add, t.ink);
    connect(add, &QPushButton::clicked, this, [this] { addSection(); });
    column->addWidget(add);
    daily_ = field(l.mobileLearningDailyMinutesLabel(), QStringLiteral("mobile-learning-material-daily"));
    daily_->setText(QStringLiteral("30"));
    daily_->setInputMethodHints(Qt::ImhDigitsOnly);
    caption(l.mobileLearningWeekdaysLabel());
    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    for (int day = 1; day <= 7; ++day) {
        auto* chip = new QPushButton(mobile_ui::buttonText(l.mobileWeekdayShort(day)), form);
        chip->setObjectName(QStringLiteral("mobile-learning-material-weekday-%1").arg(day));
        chip->setCheckable(true);
        // Checked before the signal is connected; weekdays_ already starts with all seven days, so
        // both agree from the beginning.
        chip->setChecked(true);
        chip->setMinimumWidth(36);
        // Listens to toggled and not to clicked, so a chip that is switched by code keeps
        // weekdays_ right as well.
        connect(chip, &QPushButton::toggled, this, [this, day](bool on) {
            if (on) weekdays_.insert(day);
            else weekdays_.erase(day);
        });
        chips->addWidget(chip);
        weekdayChips_.push_back(chip);
    }
    column->addLayout(chips);
    caption(l.mobileLearningStartDateLabel());
    startDayButton_ = mobile_ui::button({}, QStringLiteral("mobile-learning-material-startday"), form);
    connect(startDayButton_, &QPushButton::clicked, this, [this] { pickStartDay(); });
    column->addWidget(startDayButton_);
    showStartDay();
    startTime_ = new TimeField(std::nullopt, {}, form);
    startTime_->setObjectName(QStringLiteral("mobile-learning-material-starttime"));
    startTime_->setChangeCallback([this](std::optional<int> minute) {
        // The minute is stored first, since showReminders decides from startMinute_ whether the
        // boxes can be used.
        startMinute_ = minute;
        startTime_->setValue(minute);
        showReminders();
    });
    column->addWidget(startTime_);
    reminders_ = new ReminderCheckboxes({}, [this](const ReminderSelection& v) {
        // Stores the choice and then shows it again from the members, so the boxes and what save
        // reads cannot drift apart.
        notifyPc_ = v.pc;
        notifyMobile_ = v.mobile;
        showReminders();
    }, false, form);
    // The shared boxes under this sheet's own keys.
    const std::pair<const char*, const char*> keys[] = {
        {"reminder-pc-checkbox", "mobile-learning-notify-pc"},
        {"reminder-mobile-checkbox", "mobile-learning-notify-mobile"},
        {"reminder-disabled-hint", "mobile-learning-notify-hint"},
    };
    // A box that is not found is passed over and the others still get their names.
    for (const auto& [from, to] : keys)
        if (auto* w = reminders_->findChild<QWidget*>(QLatin1String(from))) w->setObjectName(QLatin1String(to));
    column->addWidget(reminders_);
    // No start time is set yet, so this first call leaves the boxes disabled and empty.
    showReminders();
    column->addStretch();
    const auto foot =
        addSaveFoot(QStringLiteral("mobile-learning-material"), l.mobileEntrySave(), true, [this] { save(); });
    errorLine_ = foot.error;
    save_ = foot.save;
    cancel_ = foot.cancel;
    mobile_ui::setTextColor(cancel_, t.ink);
    // Runs after the form is complete, as it writes into the category field.
    fillDefaultCategory();
}

void MobileLearningMaterialSheet::fillDefaultCategory() {
    std::vector<LearningCategoryData> categories;
    // The suggestion is a convenience: if the categories cannot be read, the field stays as it is
    // and the sheet remains usable.
    if (attempt([&] { categories = listedCategories(container_); })) return;
    // Text that is already there is kept; only a blank field takes the name of the first category.
    if (!categories.empty() && category_->text().trimmed().isEmpty())
        category_->setText(QString::fromStdString(categories.front().name));
}

void MobileLearningMaterialSheet::appendSection(const QString& title) {
    const AppLocalizations& l = L10nScope::of(this);
    auto* parent = sectionRows_->parentWidget();
    // Holds plain pointers to widgets that belong to the row widget, so deleting that one widget
    // removes them all.
    DraftRow row;
    row.row = new QWidget(parent);
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    row.title = new QLineEdit(title, row.row);
    row.title->setPlaceholderText(l.mobileLearningSectionTitleLabel());
    row.title->setToolTip(l.mobileLearningSectionTitleLabel());
    row.minutes = new QLineEdit(QStringLiteral("15"), row.row);
    mobile_ui::followFieldColours(row.title);
    mobile_ui::followFieldColours(row.minutes);
    row.minutes->setPlaceholderText(l.mobileLearningMinutesLabel());
    row.minutes->setToolTip(l.mobileLearningMinutesLabel());
    row.minutes->setInputMethodHints(Qt::ImhDigitsOnly);
    row.minutes->setFixedWidth(64);
    row.remove = new QPushButton(QStringLiteral("×"), row.row);
    row.remove->setFlat(true);
    mobile_ui::setTextColor(row.remove, ThemeTokens::of(this).ink2);
    row.remove->setFixedWidth(32);
    row.remove->setToolTip(l.mobileLearningRemoveSectionAction());
    row.remove->setAccessibleName(l.mobileLearningRemoveSectionAction());
    line->addWidget(row.title, 1);
    line->addWidget(row.minutes);
    line->addWidget(row.remove);
    sectionRows_->addWidget(row.row);
    // The button remembers its row and not its position, because positions shift: after the first
    // of three rows is removed, the third one is at index 1. The index is looked up at the moment
    // of the press.
    QWidget* key = row.row;
    connect(row.remove, &QPushButton::clicked, this, [this, key] {
        for (std::size_t i = 0; i < sections_.size(); ++i)
            if (sections_[i].row == key) return removeSection(static_cast<int>(i));
    });
    sections_.push_back(row);
    // Besides naming the new row, this enables the remove button of a row that was alone until
    // now.
    renumberSections();
}

void MobileLearningMaterialSheet::renumberSections() {
    // Object names follow the current position, counted from 0, so they have to be set again after
    // each insertion or removal.
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const QString n = QString::number(i);
        sections_[i].title->setObjectName(QStringLiteral("mobile-learning-material-section-title-") + n);
        sections_[i].minutes->setObjectName(QStringLiteral("mobile-learning-material-section-minutes-") + n);
        sections_[i].remove->setObjectName(QStringLiteral("mobile-learning-material-section-remove-") + n);
        // The last remaining section cannot be removed; removeSection holds to the same rule for
        // other callers.
        sections_[i].remove->setEnabled(sections_.size() > 1);
    }
}

// The number comes from the count of rows: with two rows present the new one is titled "第 3 节".
void MobileLearningMaterialSheet::addSection() { appendSection(sectionTitle(static_cast<int>(sections_.size()) + 1)); }

void MobileLearningMaterialSheet::removeSection(int index) {
    // Calls with a position outside the list, or for the only row, do nothing.
    if (sections_.size() <= 1 || index < 0 || index >= static_cast<int>(sections_.size())) return;
    QWidget* row = sections_[static_cast<std::size_t>(index)].row;
    // Taken out of the list before the widget goes, so save and renumberSections do not meet a row
    // that is waiting for deletion.
    sections_.erase(sections_.begin() + index);
    row->hide();
    // Later: the press that asked for this may come from the row's own button.
    row->deleteLater();
    renumberSections();
}

void MobileLearningMaterialSheet::showStartDay() { mobile_ui::setButtonText(startDayButton_, QString::fromStdString(startDay_)); }

void MobileLearningMaterialSheet::pickStartDay() {
    // The day belongs to the plan being written, so it is not changed while a save is running.
    if (saving_) return;
    // The sheet can be closed while the picker is open. In that case, or when no day was picked,
    // nothing is touched.
    QPointer<MobileLearningMaterialSheet> self(this);
    const auto picked = mobile_ui::pickDay(container_, this, startDay_, 365, 365,
                                           L10nScope::of(this).mobileLearningStartDateLabel());
    if (!self || !picked) return;
    startDay_ = *picked;
    showStartDay();
}

void MobileLearningMaterialSheet::showReminders() {
    // Without a start time there is no moment to remind at, so the boxes are disabled and shown
    // empty. The method itself leaves notifyPc_ and notifyMobile_ alone, and save ignores them as
    // long as no time is set.
    const bool timed = startMinute_.has_value();
    reminders_->setBoxesEnabled(timed);
    reminders_->setValue(timed ? ReminderSelection{.pc = notifyPc_, .mobile = notifyMobile_} : ReminderSelection{});
}

void MobileLearningMaterialSheet::setError(const QString& code) {
    // Takes either one of four short codes, which have their own sentences, or a raw error text,
    // which goes into the general failure sentence. An empty code clears the line.
    error_ = code;
    const AppLocalizations& l = L10nScope::of(this);
    QString text;
    if (code == QStringLiteral("required")) text = l.mobileLearningRequiredField();
    else if (code == QStringLiteral("url")) text = l.mobileLearningInvalidUrl();
    else if (code == QStringLiteral("minutes")) text = l.mobileLearningInvalidMinutes();
    else if (code == QStringLiteral("weekdays")) text = l.mobileRecurringWeekdaysRequired();
    else if (!code.isEmpty()) text = l.mobileLearningDownloadFailed(code);
    showErrorLine(errorLine_, text);
}

void MobileLearningMaterialSheet::setSaving(bool saving) {
    // The flag stops a second save and the day picker, while the disabled button shows the state
    // to the user.
    saving_ = saving;
    save_->setEnabled(!saving);
}

void MobileLearningMaterialSheet::save() {
    // A second call during a running save ends here. The checks that follow return before saving_
    // is set, so after a refused input the form can be corrected and saved at once.
    if (saving_) return;
    const std::string category = category_->text().trimmed().toStdString();
    const std::string title = title_->text().trimmed().toStdString();
    const QString urlText = url_->text().trimmed();
    if (category.empty() || title.empty()) return setError(QStringLiteral("required"));
    // The address is optional: blank text is stored as no source. Text that is present must parse
    // strictly and be http or https, so an ftp address is refused with the "url" code.
    if (!urlText.isEmpty()) {
        const QUrl url(urlText, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
            return setError(QStringLiteral("url"));
    }
    const int daily = mobile_ui::wholeNumber(daily_->text());
    if (daily <= 0) return setError(QStringLiteral("minutes"));
    if (weekdays_.empty()) return setError(QStringLiteral("weekdays"));
    // The drafts are gathered completely before anything is written, so one bad row stops the
    // whole save. A blank section title is reported with the same code as minutes below 1.
    std::vector<LearningSectionDraft> drafts;
    for (const auto& row : sections_) {
        const std::string name = row.title->text().trimmed().toStdString();
        const int minutes = mobile_ui::wholeNumber(row.minutes->text());
        if (name.empty() || minutes < 1) return setError(QStringLiteral("minutes"));
        drafts.push_back({name, minutes});
    }
    const std::optional<std::string> source =
        urlText.isEmpty() ? std::nullopt : std::optional<std::string>(urlText.toStdString());
    std::int64_t mask = 0;
    // Day 1 takes the lowest bit. The days 1, 3 and 7 give 1 + 4 + 64 = 69, and all seven give
    // 127.
    for (int day : weekdays_) mask |= std::int64_t{1} << (day - 1);
    const std::optional<int> remind = startMinute_;
    // Tests whether a time is set, not its value, so minute 0 still allows reminders. Without a
    // time both flags are stored as off, whatever the boxes held before.
    const bool pc = remind && notifyPc_;
    const bool mobile = remind && notifyMobile_;

    setSaving(true);
    setError({});
    QPointer<MobileLearningMaterialSheet> self(this);
    // Emptied before the run, so an error text found afterwards belongs to this attempt.
    lastError_.clear();
    const bool went = action_.run(this, [&] {
        LearningRepository& repo = *container_.read(learningRepositoryProvider);
        // A failed save left its writes in place; each is made once and the next Save goes on
        // with them. The category is looked up by name each time, so a changed text finds or
        // makes its own.
        std::string categoryId;
        // Once the material exists its category is settled, so a later try skips the lookup and
        // leaves categoryId empty; the material step below then has nothing left to write.
        if (!action_.made(QStringLiteral("material"))) {
            for (const auto& c : listedCategories(container_))
                if (c.name == category) {
                    categoryId = c.id;
                    break;
                }
            if (categoryId.empty())
                categoryId = action_.once<std::string>(QStringLiteral("category:") + QString::fromStdString(category),
                                                       [&] { return repo.upsertCategory(category); });
        }
        const std::string materialId = action_.once<std::string>(
            QStringLiteral("material"), [&] { return repo.upsertMaterial(categoryId, title, source); });
        // The material is written: its fields now show what was stored.
        category_->setReadOnly(true);
        title_->setReadOnly(true);
        url_->setReadOnly(true);
        const std::string sectionsNow = sectionsText(drafts);
        // Sections stay editable after a failed save, so they are compared by content and not
        // treated as done once. Changing 15 minutes to 20 before the next try replaces them;
        // unchanged ones are left alone.
        if (writtenSections_ != sectionsNow) {
            repo.replaceSections(materialId, drafts);
            // Noted after the write has returned: if it throws, the old text stays and the next
            // try writes the sections again.
            writtenSections_ = sectionsNow;
        }
        // Comes last because the plan refers to the material's id.
        action_.once<std::string>(QStringLiteral("plan"), [&] {
            return repo.createPlan({.dailyMinutes = daily,
                                    .materialId = materialId,
                                    .notifyMobile = mobile,
                                    .notifyPc = pc,
                                    .remindMinute = remind ? std::optional<std::int64_t>(*remind) : std::nullopt,
                                    .startDay = startDay_,
                                    .weekdayMask = mask});
        });
    });
    // The sheet may have gone during the run, and its members must not be touched then.
    if (!self) return;
    setSaving(false);
    // The form stays open with its input, and Save is enabled again so that the user can go on
    // from the steps already made.
    if (!went) return setError(lastError_.isEmpty() ? QStringLiteral("unknown error") : lastError_);
    const QString written = title_->text().trimmed();
    // Set before the signal, so a receiver that asks for the result already finds it.
    result_ = written;
    Q_EMIT saved(written);
    // A receiver of the signal may have deleted the sheet, so it is checked once more before it is
    // closed.
    if (self) close();
}

} // namespace zp
