/*
 * Builds the editor for a new or an existing goal and hands back what was entered as a result.
 * loadRequest first copies the request into members, then the build methods create the fields, and
 * refresh brings the derived texts, the custom name field and the save button in line with them.
 * Category, domain, horizon and period live in members that the controls update; title, note and
 * custom name are read from their fields. save gathers both into result_ and accepts the dialog;
 * storing the goal is not done here.
 */
#include "apps/desktop/src/features/goals/GoalFormDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/features/goals/GoalCategories.h"
#include "apps/desktop/src/features/goals/GoalPeriodDays.h"
#include "apps/desktop/src/features/goals/GoalPeriodDialog.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "core_data/stores/ProjectStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

QString textOf(const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); }

// An exact comparison, so only keys that the domain box also offers by itself count as a domain.
bool isProjectDomain(const QString& key) {
    const std::string k = key.toStdString();
    return std::find(projectDomainKeys.begin(), projectDomainKeys.end(), k) != projectDomainKeys.end();
}

void styleCombo(QComboBox* box) {
    // The colours are written into the style sheet as they are now; showing other theme colours
    // later takes another call.
    const ThemeTokens& t = ThemeTokens::of(box);
    box->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 4px;"
                                      " padding: 5px 10px; }"
                                      "QComboBox:focus { border-color: %2; }")
                           .arg(t.sunken.name(QColor::HexArgb), t.ink.name(QColor::HexArgb),
                                t.lineStrong.name(QColor::HexArgb)));
}

} // namespace

// Only fills in the request; asking the user and deleting the goal are up to the caller.
ConfirmRequest goalDeleteConfirmRequest(const AppLocalizations& l10n) {
    ConfirmRequest r;
    r.title = l10n.goalsDeleteGoal();
    r.confirmLabel = l10n.goalsDelete();
    r.cancelLabel = l10n.goalsCancel();
    r.confirmKey = QStringLiteral("goal-blueprint-delete-confirm");
    r.cancelKey = QStringLiteral("goal-blueprint-delete-cancel");
    return r;
}

// The form's column with the look every field shares.
struct GoalFormDialog::Column {
    QWidget* context;
    QWidget* labels;
    QVBoxLayout* fields;
    QFont font;
    int height;
    GoalFormDialog* dialog;

    ShellLabel* caption(const QString& text) const {
        auto* label = goalLabel(QString(), text, GoalText::meta, labels);
        fields->addWidget(label);
        return label;
    }
    // The field is returned without being added to the layout; the caller places it.
    QLineEdit* lineField(const QString& key, const QString& text, const QString& hint) const {
        auto* field = new QLineEdit(text, dialog->card());
        field->setObjectName(key);
        field->setFont(font);
        applyFieldDecoration(field, hint);
        field->setMinimumHeight(height);
        return field;
    }
};

GoalFormDialog::GoalFormDialog(GoalLauncher& goals, QWidget* context, const GoalFormRequest& request, const QDate& today)
    : LedgerDialog(context, QStringLiteral("goal-form-dialog"),
                   request.existing ? L10nScope::of(context).goalsEditGoal()
                                    : L10nScope::of(context).goalsNewGoal(),
                   QString(), request.compact ? 440 : 480),
      goals_(goals), today_(today), horizon_(request.horizon) {
    const AppLocalizations& l10n = L10nScope::of(context);
    // Has to come before the fields are built, as they take first values from the members it sets.
    // The custom name is returned because its field does not exist yet.
    const QString customName = loadRequest(request);

    auto* body = new GoalScrollBody(context, card());
    // Compact fields are dense; the full form gives every field a little more height.
    Column column{context, body->widget(), body->column(), goalFont(context, GoalText::body), request.compact ? 32 : 38,
                  this};
    // The order of these calls is the order of the fields on the form. column is a local of the
    // constructor, so the handlers connected in them must not capture it.
    buildTitleField(column, l10n, request.existing);
    buildCategoryField(column, l10n, customName);
    buildNoteField(column, l10n, request);
    buildDomainField(column, l10n);
    buildHorizonField(column, l10n);
    buildPeriodField(column, l10n);
    cardLayout()->addWidget(body);
    buildActions(l10n);

    if (request.compact && !request.existing) title_->setFocus();
    // Comes last, since it uses widgets from several of the steps above, save_ included.
    refresh();
}

// Takes the edited goal's values, or a new goal's; the custom category's name comes back.
QString GoalFormDialog::loadRequest(const GoalFormRequest& request) {
    const std::optional<GoalRow>& existing = request.existing;
    // Decides how the period's milliseconds are read as days. An existing goal's zone follows from
    // its kind; the request's zone counts only for a new one.
    zone_ = existing ? goalDayZoneOf(existing->kind) : request.newGoalZone;
    QString customName;
    if (existing) {
        // Keywords and due date have no field on this form; they are kept so that save hands them
        // back unchanged.
        keywords_ = textOf(existing->keywords);
        dueMs_ = existing->dueDate;
        const QString stored = textOf(existing->domain);
        // The stored domain text may hold a project domain or a category. Both checks run on the
        // same text, so one that is in both key sets fills both fields, and one in neither leaves
        // both as they were.
        if (isProjectDomain(stored)) domain_ = stored;
        if (existing->horizon) horizon_ = *existing->horizon;
        if (const auto key = goalCategoryKey(existing->domain ? std::optional<QString>(stored) : std::nullopt)) {
            if (key->startsWith(kGoalCustomCategoryPrefix)) {
                // "custom:Garden" is split into the choice "custom" and the name "Garden"; save
                // joins them again.
                categoryChoice_ = QStringLiteral("custom");
                customName = key->mid(kGoalCustomCategoryPrefix.size());
            } else {
                categoryChoice_ = *key;
            }
        }
        periodStartMs_ = existing->periodStart;
        periodEndMs_ = existing->periodEnd;
    } else {
        domain_ = request.domainKey;
        // 0 stands for no start, and save passes a start on only from 1 upwards. The end has a
        // real empty value instead.
        periodStartMs_ = request.initialPeriodStart ? request.initialPeriodStart->toMSecsSinceEpoch() : 0;
        if (request.initialPeriodEnd) periodEndMs_ = request.initialPeriodEnd->toMSecsSinceEpoch();
    }
    return customName;
}

void GoalFormDialog::buildTitleField(const Column& column, const AppLocalizations& l10n,
                                     const std::optional<GoalRow>& existing) {
    column.caption(l10n.goalsTitle());
    title_ = column.lineField(QStringLiteral("goal-blueprint-form-title"), existing ? QString::fromStdString(existing->title) : QString(),
                       QString());
    column.fields->addWidget(title_);
    // Connected after the text is set, so refresh does not run before the widgets it needs exist.
    connect(title_, &QLineEdit::textChanged, this, [this] { refresh(); });
}

void GoalFormDialog::buildCategoryField(const Column& column, const AppLocalizations& l10n, const QString& customName) {
    column.caption(l10n.goalsCategory());
    categoryField_ = goalOutlinedButton(QStringLiteral("goal-form-category-field"), card());
    {
        auto* inner = new QHBoxLayout(categoryField_);
        inner->setContentsMargins(12, 0, 10, 0);
        categoryText_ = goalLabel(QStringLiteral("goal-form-category-text"), QString(), GoalText::body, categoryField_);
        // Clicks on the text go through to the button beneath, which opens the menu.
        categoryText_->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(categoryText_, 1);
        auto* arrow = goalLabel(QString(), QStringLiteral("▾"), GoalText::meta, categoryField_);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(arrow);
        categoryField_->setMinimumHeight(column.height);
    }
    column.fields->addWidget(categoryField_);
    categoryMenu_ = new QMenu(this);
    categoryMenu_->setObjectName(QStringLiteral("goal-form-category-menu"));
    // The menu entries outlive this method, so the inner handler takes value by copy, though
    // addChoice itself captures by reference.
    auto addChoice = [&](const QString& key, const QString& value, const QString& label) {
        QAction* action = categoryMenu_->addAction(label);
        action->setObjectName(key);
        action->setData(value);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, value] {
            // "none" exists only in the menu; the member holds it as an empty text.
            chooseCategory(value == QLatin1String("none") ? QString() : value);
        });
    };
    for (const QString& key : goalCategoryKeys())
        addChoice(QStringLiteral("goal-form-category-") + key, key, goalCategoryLabel(l10n, key));
    addChoice(QStringLiteral("goal-form-category-custom"), QStringLiteral("custom"), goalCategoryLabel(l10n, "custom"));
    addChoice(QStringLiteral("goal-form-category-none"), QStringLiteral("none"),
              l10n.goalsNotSet());
    connect(categoryField_, &QPushButton::clicked, this, [this] { openCategoryMenu(); });

    customCategory_ = column.lineField(QStringLiteral("goal-form-category-custom-input"), customName,
                                l10n.goalsCustomCategoryName());
    column.fields->addWidget(customCategory_);
    // The name also shows in the category field while it is typed, and refresh writes it there.
    connect(customCategory_, &QLineEdit::textChanged, this, [this] { refresh(); });
}

void GoalFormDialog::buildNoteField(const Column& column, const AppLocalizations& l10n, const GoalFormRequest& request) {
    QWidget* context = column.context;
    const std::optional<GoalRow>& existing = request.existing;
    note_ = new QPlainTextEdit(existing ? textOf(existing->note) : QString(), card());
    note_->setObjectName(QStringLiteral("goal-blueprint-form-note"));
    note_->setFont(column.font);
    note_->setFixedHeight(request.compact ? 64 : 76);
    if (request.compact) {
        // Body text at a line height of 1.35 in the compact editor.
        QTextBlockFormat spaced;
        spaced.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
        // The cursor spans the whole document, so each paragraph of a loaded note gets the
        // spacing.
        QTextCursor all(note_->document());
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(spaced);
    }
    {
        const ThemeTokens& t = ThemeTokens::of(context);
        note_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                            " border-radius: 4px; padding: 4px 6px; }")
                                 .arg(t.sunken.name(QColor::HexArgb), t.ink.name(QColor::HexArgb),
                                      t.lineStrong.name(QColor::HexArgb)));
    }
    const QString noteLabel = l10n.goalsNote();
    if (request.compact) {
        // The note folds away in the compact editor, closed at first.
        auto* more = new QPushButton(QStringLiteral("▸ ") + noteLabel, card());
        more->setObjectName(QStringLiteral("goal-blueprint-form-more"));
        more->setCheckable(true);
        more->setFlat(true);
        more->setFont(goalFont(context, GoalText::meta));
        more->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 2px 0; color: %1; }")
                                .arg(ThemeTokens::of(context).meta.name(QColor::HexArgb)));
        // Folding only changes the view: save reads the note whether it is open or not, so a
        // stored note is kept even when it was never unfolded.
        connect(more, &QPushButton::toggled, this, [this, more, noteLabel](bool open) {
            more->setText((open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + noteLabel);
            note_->setVisible(open);
        });
        column.fields->addWidget(more);
        // Hidden by hand, because the button starts unchecked and toggled is sent only on a
        // change.
        note_->setVisible(false);
    } else {
        column.caption(noteLabel);
    }
    column.fields->addWidget(note_);
}

void GoalFormDialog::buildDomainField(const Column& column, const AppLocalizations& l10n) {
    column.caption(l10n.goalsDomain());
    domainBox_ = new QComboBox(card());
    domainBox_->setObjectName(QStringLiteral("goal-blueprint-form-domain"));
    domainBox_->setFont(column.font);
    domainBox_->setMinimumHeight(column.height);
    styleCombo(domainBox_);
    // The empty data is what an unset domain_ finds below, which selects this entry.
    domainBox_->addItem(l10n.goalsNotSet(), QString());
    for (std::string_view key : projectDomainKeys) {
        const QString k = QString::fromUtf8(key.data(), key.size());
        domainBox_->addItem(l10n.projectDomainLabel(k), k);
    }
    // A new goal takes the domain it is given as it is; keep it choosable.
    if (!domain_.isEmpty() && domainBox_->findData(domain_) < 0) domainBox_->addItem(domain_, domain_);
    domainBox_->setCurrentIndex(std::max(0, domainBox_->findData(domain_)));
    // activated comes from the user's choice alone, so setting the index above does not write to
    // domain_.
    connect(domainBox_, &QComboBox::activated, this,
            [this](int index) { domain_ = domainBox_->itemData(index).toString(); });
    column.fields->addWidget(domainBox_);
}

void GoalFormDialog::buildHorizonField(const Column& column, const AppLocalizations& l10n) {
    column.caption(l10n.goalsHorizon());
    horizonBox_ = new QComboBox(card());
    horizonBox_->setObjectName(QStringLiteral("goal-blueprint-form-horizon"));
    horizonBox_->setFont(column.font);
    horizonBox_->setMinimumHeight(column.height);
    styleCombo(horizonBox_);
    // The enum travels as an int in the item data, so the handler below does not depend on the
    // order or text of the entries.
    for (GoalHorizon h : goalBlueprintHorizons) horizonBox_->addItem(goalHorizonLabel(l10n, h), static_cast<int>(h));
    horizonBox_->setCurrentIndex(std::max(0, horizonBox_->findData(static_cast<int>(horizon_))));
    connect(horizonBox_, &QComboBox::activated, this,
            [this](int index) { horizon_ = static_cast<GoalHorizon>(horizonBox_->itemData(index).toInt()); });
    column.fields->addWidget(horizonBox_);
}

void GoalFormDialog::buildPeriodField(const Column& column, const AppLocalizations& l10n) {
    column.caption(l10n.goalsDateRange());
    auto* range = goalOutlinedButton(QStringLiteral("goal-form-date-range"), card());
    {
        auto* inner = new QHBoxLayout(range);
        inner->setContentsMargins(12, 0, 10, 0);
        periodText_ = goalLabel(QStringLiteral("goal-form-date-range-text"), QString(), GoalText::body, range);
        periodText_->setFont(monoFont(13));
        periodText_->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(periodText_, 1);
        auto* icon = goalLabel(QString(), QStringLiteral("▦"), GoalText::meta, range);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(icon);
        range->setMinimumHeight(column.height);
    }
    connect(range, &QPushButton::clicked, this, [this] { openPeriod(); });
    column.fields->addWidget(range);
}

void GoalFormDialog::buildActions(const AppLocalizations& l10n) {
    auto* cancel = new DialogButton(QStringLiteral("goal-blueprint-form-cancel"),
                                    l10n.goalsCancel(), DialogButton::Look::text, card());
    save_ = new DialogButton(QStringLiteral("goal-blueprint-form-save"), l10n.goalsSave(),
                             DialogButton::Look::filled, card());
    // Cancel leaves without touching result_, so what was typed is dropped.
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(save_);
    cardLayout()->addSpacing(6);
    cardLayout()->addLayout(actions);
}

void GoalFormDialog::chooseCategory(const QString& choice) {
    categoryChoice_ = choice;
    // Before the focus is set, refresh makes the name field visible, so the user can type the name
    // at once.
    refresh();
    if (choice == QLatin1String("custom")) customCategory_->setFocus();
}

void GoalFormDialog::openCategoryMenu() {
    const QString current = categoryChoice_.isEmpty() ? QStringLiteral("none") : categoryChoice_;
    // Set on each opening, since a click toggles the mark of a checkable entry by itself, and
    // these entries are not grouped to keep just one marked.
    for (QAction* action : categoryMenu_->actions()) action->setChecked(action->data().toString() == current);
    // popup returns at once; the choice arrives later through the entry's triggered signal. The
    // menu opens at the button's lower left corner.
    categoryMenu_->popup(categoryField_->mapToGlobal(QPoint(0, categoryField_->height())));
}

void GoalFormDialog::openPeriod() {
    // If this form is deleted while the period is being picked, alive turns null and the members
    // must not be touched any more. Without a pick the period stays as it was.
    QPointer<GoalFormDialog> alive(this);
    const auto picked = goals_.goalPeriod(this, periodStartMs_, periodEndMs_, zone_);
    if (!alive || !picked) return;
    periodStartMs_ = picked->startMillis;
    periodEndMs_ = picked->endMillis;
    refresh();
}

void GoalFormDialog::refresh() {
    const AppLocalizations& l10n = L10nScope::of(this);
    QString categoryText;
    if (categoryChoice_.isEmpty()) {
        categoryText = l10n.goalsNotSet();
    } else if (categoryChoice_ == QLatin1String("custom")) {
        // An unnamed custom category shows the menu's label until a name is typed.
        const QString name = customCategory_->text().trimmed();
        categoryText = name.isEmpty() ? goalCategoryLabel(l10n, categoryChoice_) : name;
    } else {
        categoryText = goalCategoryLabel(l10n, categoryChoice_);
    }
    categoryText_->setText(categoryText);
    customCategory_->setVisible(categoryChoice_ == QLatin1String("custom"));
    periodText_->setText(goalPeriodText(l10n, periodStartMs_, periodEndMs_, zone_));
    // The same test as at the start of save: spaces alone are no title.
    save_->setEnabled(!title_->text().trimmed().isEmpty());
}

void GoalFormDialog::save() {
    if (title_->text().trimmed().isEmpty()) return;
    GoalFormResult r;
    // The title is handed on as typed, outer spaces included; only the check trims.
    r.title = title_->text();
    r.note = note_->toPlainText();
    r.keywords = keywords_;
    r.domain = domain_;
    r.horizon = horizon_;
    r.dueDate = dueMs_;
    if (categoryChoice_ == QLatin1String("custom")) {
        const QString name = customCategory_->text().trimmed();
        // Custom without a name leaves the category unset rather than giving a bare prefix, which
        // goalCategoryKey would turn into none.
        if (!name.isEmpty()) r.category = kGoalCustomCategoryPrefix + name;
    } else if (!categoryChoice_.isEmpty()) {
        r.category = categoryChoice_;
    }
    // The milliseconds become dates in the same zone the period text is made with, so the result
    // matches what the form shows.
    if (periodStartMs_ >= 1) r.periodStart = goalDateTimeOf(periodStartMs_, zone_);
    if (periodEndMs_) r.periodEnd = goalDateTimeOf(*periodEndMs_, zone_);
    // Set before accept, because code that reacts to the acceptance may read it.
    result_ = std::move(r);
    accept();
}

} // namespace zp
