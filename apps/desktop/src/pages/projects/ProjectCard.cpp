#include "apps/desktop/src/pages/projects/ProjectCard.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/projects/MilestoneList.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/common/UiTimer.h"
#include "apps/desktop/src/widgets/projects/GanttModel.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <set>

namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

ShellLabel* label(const QString& key, TokenRole colour, const QFont& font, QWidget* parent) {
    auto* l = new ShellLabel(QString(), colour, parent);
    l->setObjectName(key);
    l->setFont(font);
    return l;
}

// Runs a user's action; a failure the action did not turn into a message still reaches the user.
void guarded(QWidget* context, const char* tag, const std::function<void()>& step) {
    GuardedAction(QString::fromLatin1(tag)).run(context, step);
}

QString rangeText(const AppLocalizations& l10n, const ProjectRow& p) {
    const auto& s = p.effectiveStartDate;
    const auto& e = p.effectiveEndDate;
    if (!s && !e) return l10n.projectsNoDates();
    return qs(s.value_or(*e)) + QStringLiteral(" → ") + qs(e.value_or(*s));
}

} // namespace

QFont projectMonoFont(const QWidget* context, double size) { return shellFont(context, ShellFace::mono, size); }

// ---- small controls

GhostButton::GhostButton(const QString& key, const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(key);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(shellFont(this, ShellFace::ui, 12));
}

QSize GhostButton::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 12, fm.height() + 8};
}

void GhostButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    if (underMouse() && isEnabled()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.sunken);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    p.setPen(isEnabled() ? t.accentInk : t.faint);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

ErrorBanner::ErrorBanner(const QString& key, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    label_ = label(key + QStringLiteral("-text"), &ThemeTokens::accentInk, shellFont(this, ShellFace::ui, 12), this);
    label_->setWordWrap(true);
    layout->addWidget(label_);
    hide();
}

void ErrorBanner::setMessage(const std::optional<QString>& message) {
    label_->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

QString ErrorBanner::message() const { return isVisibleTo(parentWidget()) ? label_->text() : QString(); }

void ErrorBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ThemeTokens::of(this).accentInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void decorateField(QLineEdit* field, const QString& hint, int top, int bottom) {
    field->setPlaceholderText(hint);
    field->setFont(shellFont(field, ShellFace::ui, 12.5));
    field->setTextMargins(10, top - 4, 10, bottom - 4);
    field->setFrame(true);
}

void EscapeField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && onEscape) {
        onEscape();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // Enter ends here: the line behind the field would take it for its own key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
}

void EscapeField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (onFocusOut) onFocusOut();
}

// ---- inline title

InlineTitle::InlineTitle(const std::string& entityId, const QString& keyPrefix, double size, int weight, Submit submit,
                         QWidget* parent)
    : QWidget(parent), submit_(std::move(submit)),
      fieldKey_(keyPrefix + QStringLiteral("-field-") + qs(entityId)), size_(size), weight_(weight) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = label(keyPrefix + QStringLiteral("-text-") + qs(entityId), &ThemeTokens::ink,
                   shellFont(this, ShellFace::ui, size, weight), this);
    label_->setCursor(Qt::IBeamCursor);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label_, 1);
}

// Made on the first edit: a page holds thousands of titles and edits a few.
EscapeField* InlineTitle::field() {
    if (field_) return field_;
    field_ = new EscapeField(this);
    field_->setObjectName(fieldKey_);
    field_->setFont(shellFont(this, ShellFace::ui, size_, weight_));
    field_->setFrame(false);
    field_->setTextMargins(0, 0, 0, 0);
    field_->hide();
    static_cast<QHBoxLayout*>(layout())->addWidget(field_, 1);
    connect(field_, &QLineEdit::returnPressed, this, [this] { commit(); });
    field_->onFocusOut = [this] { commit(); };
    field_->onEscape = [this] {
        if (editing_) stopEditing();
    };
    return field_;
}

void InlineTitle::setCurrent(const QString& text) {
    current_ = text;
    if (editing_ || saving_) return;
    label_->setText(text);
    // The label paints itself, so a screen reader learns the title only from these names.
    label_->setAccessibleName(text);
    setAccessibleName(text);
    if (field_ && field_->text() != text) field_->setText(text);
}

void InlineTitle::mousePressEvent(QMouseEvent* event) {
    beginEditing();
    event->accept();
}

void InlineTitle::beginEditing() {
    if (editing_) return;
    editing_ = true;
    field()->setText(current_);
    label_->hide();
    field_->show();
    field_->setFocus(Qt::MouseFocusReason);
    field_->selectAll();
}

void InlineTitle::commit() {
    if (!editing_ || saving_) return;
    saving_ = true;
    const QString typed = field_->text();
    if (typed.trimmed() == current_.trimmed()) return stopEditing();
    QPointer<InlineTitle> self(this);
    submit_(typed); // the card shows what comes back
    if (self) stopEditing();
}

void InlineTitle::stopEditing() {
    saving_ = false;
    editing_ = false;
    field_->hide();
    label_->show();
    field_->clearFocus();
    setCurrent(current_);
}

// ---- task form

TaskForm::TaskForm(const std::string& projectId, Pick pick, Submit submit, std::function<void()> done, QWidget* parent)
    : QWidget(parent), pick_(std::move(pick)), submit_(std::move(submit)), done_(std::move(done)) {
    setObjectName(QStringLiteral("project-task-form-") + qs(projectId));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("project-task-title-") + qs(projectId));
    rangeButton_ = new GhostButton(QStringLiteral("project-task-range-picker"), QString(), this);
    row->addWidget(title_, 1);
    row->addWidget(rangeButton_);
    column->addLayout(row);
    error_ = new ErrorBanner(QStringLiteral("project-task-error-") + qs(projectId), this);
    column->addWidget(error_);
    timer_ = makeUiTimer(this);
    connect(timer_, &UiTimer::timeout, this, [this] {
        timer_->stop();
        guarded(this, "projects.task.auto", [this] { tryAutoSubmit(); });
    });
    connect(title_, &QLineEdit::textEdited, this, [this] { scheduleAutoSubmit(); });
    connect(title_, &QLineEdit::returnPressed, this, [this] { guarded(this, "projects.task.add", [this] { this->submit(); }); });
    connect(rangeButton_, &QAbstractButton::clicked, this,
            [this] { guarded(this, "projects.task.range", [this] { pickRange(); }); });
    relabel();
}

void TaskForm::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    decorateField(title_, l10n.projectsTaskTitleHint(), 12, 8);
    if (range_) {
        rangeButton_->setText(gantt::dayText(range_->first) + QStringLiteral(" → ") + gantt::dayText(range_->last));
        rangeButton_->setFont(projectMonoFont(this, 12));
    } else {
        rangeButton_->setText(l10n.projectsPickRange());
        rangeButton_->setFont(shellFont(this, ShellFace::ui, 12));
    }
    rangeButton_->updateGeometry();
    rangeButton_->update();
}

void TaskForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

void TaskForm::setError(const ProjectMessage& message) { error_->setMessage(message); }

void TaskForm::scheduleAutoSubmit() {
    timer_->stop();
    if (!autoSubmitted_ && !busy_ && range_ && !title_->text().trimmed().isEmpty())
        timer_->start(std::chrono::milliseconds(700));
}

void TaskForm::tryAutoSubmit() {
    timer_->stop();
    if (autoSubmitted_ || busy_) return;
    if (!title_->text().trimmed().isEmpty() && range_) {
        autoSubmitted_ = true;
        submit();
    }
}

void TaskForm::pickRange() {
    timer_->stop();
    QPointer<TaskForm> self(this);
    const auto picked = pick_();
    if (!self) return;
    if (picked) {
        range_ = picked;
        setError(std::nullopt);
        relabel();
        tryAutoSubmit();
    } else {
        scheduleAutoSubmit();
    }
}

void TaskForm::submit() {
    timer_->stop();
    const QString title = title_->text().trimmed();
    const AppLocalizations& l10n = l10nOf(this);
    if (title.isEmpty()) return setError(l10n.projectsTaskTitleRequired());
    if (!range_) return setError(l10n.projectsRangeRequired());
    if (busy_) return;
    busy_ = true;
    setError(std::nullopt);
    QPointer<TaskForm> self(this);
    const ProjectMessage result = submit_(title, *range_);
    if (!self) return;
    busy_ = false;
    setError(result);
    if (result) {
        autoSubmitted_ = false;
        return;
    }
    title_->clear();
    range_.reset();
    autoSubmitted_ = true;
    timer_->stop();
    relabel();
    if (done_) done_();
}

// ---- card

ProjectCard::ProjectCard(const ProjectRow& project, ProjectCardCallbacks callbacks, QWidget* parent)
    : QWidget(parent), project_(project), callbacks_(std::move(callbacks)) {
    const QString id = qs(project.id);
    setObjectName(QStringLiteral("project-card-") + id);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 12, 0, 12);
    column_->setSpacing(6);
    name_ = new InlineTitle(
        project.id, QStringLiteral("project-title"), 15, QFont::Medium,
        [this](const QString& text) {
            ProjectMessage out;
            guarded(this, "projects.rename", [&] { out = relay([&] { return callbacks_.renameProject(text); }); });
            return out;
        },
        this);
    column_->addWidget(name_);
    span_ = label(QStringLiteral("project-range-") + id, &ThemeTokens::meta, projectMonoFont(this, 12), this);
    column_->addWidget(span_);
    planned_ = new PlannedDays(this);
    planned_->setObjectName(QStringLiteral("project-planned-") + id);
    column_->addWidget(planned_);
    taskModel_ = new MilestoneListModel(this);
    MilestoneListView::Actions actions;
    actions.setAchieved = [this](const MilestoneRow& task, bool achieved) { setAchieved(task, achieved); };
    actions.rename = [this](const MilestoneRow& task, const QString& title) { renameTask(task, title); };
    actions.reschedule = [this](const MilestoneRow& task) { reschedule(task); };
    actions.select = [this](const std::string& taskId) { callbacks_.selectTask(taskId); };
    tasks_ = new MilestoneListView(taskModel_, std::move(actions), this);
    tasks_->setObjectName(QStringLiteral("project-milestones-") + id);
    column_->addWidget(tasks_);
    auto* addRow = new QHBoxLayout;
    addButton_ = new GhostButton(QStringLiteral("project-add-task-") + id, QStringLiteral("＋"), this);
    addRow->addWidget(addButton_);
    addRow->addStretch(1);
    column_->addLayout(addRow);
    connect(addButton_, &QAbstractButton::clicked, this, [this] { toggleForm(); });
    relabel();
}

void ProjectCard::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    addButton_->setToolTip(l10n.projectsAddTask());
    if (noTask_) noTask_->setText(l10n.projectsNoTask());
    span_->setText(rangeText(l10n, project_));
    QStringList planned;
    std::set<std::string> seen;
    for (const auto& item : scheduled_)
        if (seen.insert(item.date).second)
            planned << QString(l10n.projectsPlannedOn()).replace(QStringLiteral("{date}"), qs(item.date));
    planned_->setTexts(planned);
    planned_->setVisible(!seen.empty());
}

void ProjectCard::present(const ProjectRow& project, const QString& today, const std::vector<ScheduledItem>& scheduled,
                       const std::optional<std::string>& selectedId, bool divider) {
    // A reload presents every built card again; most have not changed.
    if (presented_ && project == project_ && today == today_ && scheduled == scheduled_ && selectedId == selectedId_ &&
        divider == divider_)
        return;
    const bool relabelNeeded = !presented_ || scheduled != scheduled_ || project.effectiveStartDate != project_.effectiveStartDate ||
                               project.effectiveEndDate != project_.effectiveEndDate;
    const bool redivide = divider != divider_;
    presented_ = true;
    project_ = project;
    today_ = today;
    scheduled_ = scheduled;
    selectedId_ = selectedId;
    divider_ = divider;
    name_->setCurrent(qs(project.name));
    if (relabelNeeded) relabel();
    if (project.milestones.empty() && !noTask_) {
        // Made for the cards that need it: most have tasks.
        noTask_ = label(QStringLiteral("project-no-task-") + qs(project.id), &ThemeTokens::faint,
                        shellFont(this, ShellFace::ui, 12.5), this);
        noTask_->setText(l10nOf(this).projectsNoTask());
        column_->insertWidget(column_->indexOf(tasks_), noTask_);
    }
    if (noTask_) noTask_->setVisible(project.milestones.empty());
    taskModel_->setTasks(project.milestones, today, selectedId);
    tasks_->setVisible(!project.milestones.empty());
    if (redivide) update(QRect(0, 0, width(), 1));
}

void ProjectCard::reschedule(const MilestoneRow& task) {
    // A missing or unreadable side takes the other's day.
    const auto s = gantt::parseDay(task.startDate);
    const auto t = gantt::parseDay(task.targetDate);
    std::optional<DayRange> initial;
    if (s || t) initial = DayRange{s.value_or(*t), t.value_or(*s)};
    const MilestoneRow copy = task;
    QPointer<ProjectCard> self(this);
    const auto picked = callbacks_.pickRange(initial);
    if (!picked || !self) return;
    setRange(copy, gantt::dayText(picked->first), gantt::dayText(picked->last));
}

void ProjectCard::toggleForm() {
    if (form_) {
        form_->hide();
        form_->deleteLater();
        form_ = nullptr;
        return;
    }
    form_ = new TaskForm(
        project_.id, [this] { return callbacks_.pickRange(std::nullopt); },
        [this](const QString& title, const DayRange& range) { return add(title, range); },
        [this] {
            if (form_) toggleForm();
        },
        this);
    column_->insertWidget(banner_ ? column_->indexOf(banner_) : column_->count(), form_);
    form_->show();
    form_->titleField()->setFocus();
}

// Every card operation shows what came back in the card banner, a success clearing it.
ProjectMessage ProjectCard::relay(const std::function<ProjectMessage()>& call) {
    QPointer<ProjectCard> self(this);
    const ProjectMessage out = call();
    if (self) showBanner(out);
    return out;
}

ProjectMessage ProjectCard::add(const QString& title, const DayRange& range) {
    return relay([&] { return callbacks_.addTask(title, range); });
}

void ProjectCard::setAchieved(const MilestoneRow& task, bool achieved) {
    relay([&] { return callbacks_.setAchieved(task, achieved); });
}

void ProjectCard::setRange(const MilestoneRow& task, const std::optional<QString>& start,
                           const std::optional<QString>& target) {
    relay([&] { return callbacks_.setRange(task, start, target); });
}

ProjectMessage ProjectCard::renameTask(const MilestoneRow& task, const QString& title) {
    return relay([&] { return callbacks_.renameTask(task, title); });
}

void ProjectCard::showBanner(const ProjectMessage& message) {
    if (!banner_) {
        if (!message) return;
        // Made on the first message: most cards never show one.
        banner_ = new ErrorBanner(QStringLiteral("project-card-error-") + qs(project_.id), this);
        column_->addWidget(banner_);
    }
    banner_->setMessage(message);
}

QString ProjectCard::bannerMessage() const { return banner_ ? banner_->message() : QString(); }

// ---- planned days

PlannedDays::PlannedDays(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    hide();
    measure();
}

void PlannedDays::setTexts(const QStringList& texts) {
    if (texts == texts_) return;
    texts_ = texts;
    measure();
    // Painted, so a screen reader learns the days only from here.
    setAccessibleName(texts.join(QStringLiteral(", ")));
    setVisible(!texts.isEmpty());
    updateGeometry();
    update();
}

void PlannedDays::measure() {
    font_ = projectMonoFont(this, 11.5);
    const QFontMetrics fm(font_);
    widths_.clear();
    for (const QString& text : texts_) widths_.push_back(fm.horizontalAdvance(text) + 1);
    updateGeometry();
    update();
}

std::vector<QRect> PlannedDays::arrange(int width) const {
    // As a flow of labels: 10 px apart in a run, runs 4 px apart.
    const QFontMetrics fm(font_);
    std::vector<QRect> out;
    out.reserve(static_cast<std::size_t>(texts_.size()));
    int x = 0, y = 0;
    for (const int w : widths_) {
        const QSize s(w, fm.height());
        if (x > 0 && x + kInRun + s.width() > width) {
            x = 0;
            y += fm.height() + kBetweenRuns;
        }
        if (x > 0) x += kInRun;
        out.emplace_back(QPoint(x, y), s);
        x += s.width();
    }
    return out;
}

QSize PlannedDays::sizeHint() const {
    const auto rects = arrange(std::numeric_limits<int>::max() / 2);
    return {rects.empty() ? 0 : rects.back().right() + 1, QFontMetrics(font_).height()};
}

QSize PlannedDays::minimumSizeHint() const { return {0, QFontMetrics(font_).height()}; }

int PlannedDays::heightForWidth(int width) const {
    const auto rects = arrange(width);
    return rects.empty() ? 0 : rects.back().bottom() + 1;
}

void PlannedDays::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font_);
    p.setPen(ThemeTokens::of(this).faint);
    const auto rects = arrange(width());
    for (std::size_t i = 0; i < rects.size(); ++i)
        p.drawText(rects[i], Qt::AlignLeft | Qt::AlignVCenter, texts_[static_cast<qsizetype>(i)]);
}

void PlannedDays::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) measure();
    QWidget::changeEvent(event);
}

void ProjectCard::paintEvent(QPaintEvent*) {
    if (!divider_) return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), ThemeTokens::of(this).lineSoft);
}

void ProjectCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
