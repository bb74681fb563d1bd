/*
 * Runs one project's card: its task list, the form for adding a task, and a banner for failures.
 * present takes in new data and passes the tasks on to the model. Changes go out through the
 * callbacks, by way of relay, which shows the returned message in the banner; no message means
 * success. Form and banner are created when needed as children of the host, and widgetsChanged
 * tells the owner when they come, go or change. Pickers and callbacks may outlast the card or form
 * that called them, so a QPointer is checked after each before members are touched again.
 */
#include "apps/desktop/src/features/projects/ProjectCard.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/projects/MilestoneList.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "apps/desktop/src/features/projects/GanttModel.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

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

// Asks whether the banner itself is shown within its parent, so a message still counts while the
// parent is hidden.
QString ErrorBanner::message() const { return isVisibleTo(parentWidget()) ? label_->text() : QString(); }

void ErrorBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFramedBox(p, rect(), ThemeTokens::of(this).accentInk, Qt::NoBrush, 6);
}

void decorateField(QLineEdit* field, const QString& hint, int top, int bottom) {
    field->setPlaceholderText(hint);
    field->setFont(shellFont(field, ShellFace::ui, 12.5));
    field->setTextMargins(10, top - 4, 10, bottom - 4);
    field->setFrame(true);
}

void EscapeField::keyPressEvent(QKeyEvent* event) {
    // Without a handler, or while the key is held down and repeating, Escape goes on to QLineEdit
    // like other keys.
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
    // textEdited comes only from the user's typing, so clearing the title in code does not start
    // the wait.
    connect(title_, &QLineEdit::textEdited, this, [this] { scheduleAutoSubmit(); });
    connect(title_, &QLineEdit::returnPressed, this, [this] { guarded(this, "projects.task.add", [this] { this->submit(); }); });
    connect(rangeButton_, &QAbstractButton::clicked, this,
            [this] { guarded(this, "projects.task.range", [this] { pickRange(); }); });
    relabel();
}

void TaskForm::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    decorateField(title_, l10n.projectsTaskTitleHint(), 12, 8);
    // A picked range takes the place of the button's prompt, in the mono font; once the range is
    // reset, the prompt and its font return.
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
    // Each edit starts the wait anew, so the form submits 700 ms after the last keystroke, and
    // only with both a title and a range.
    timer_->stop();
    if (!autoSubmitted_ && !busy_ && range_ && !title_->text().trimmed().isEmpty())
        timer_->start(std::chrono::milliseconds(700));
}

void TaskForm::tryAutoSubmit() {
    timer_->stop();
    if (autoSubmitted_ || busy_) return;
    if (!title_->text().trimmed().isEmpty() && range_) {
        // Set before submitting, so that edits made while the call runs start no second automatic
        // submit. submit clears it again on failure.
        autoSubmitted_ = true;
        submit();
    }
}

void TaskForm::pickRange() {
    // Keeps a running wait from submitting the form while the picker is open.
    timer_->stop();
    QPointer<TaskForm> self(this);
    const auto picked = pick_();
    // The form may have been closed while the picker was open; then no member may be touched.
    if (!self) return;
    if (picked) {
        range_ = picked;
        setError(std::nullopt);
        relabel();
        // With a title already there, picking the range submits at once, without the 700 ms wait.
        tryAutoSubmit();
    } else {
        // Nothing was picked: the wait stopped above starts over, with the range held before, if
        // there is one.
        scheduleAutoSubmit();
    }
}

void TaskForm::submit() {
    timer_->stop();
    const QString title = title_->text().trimmed();
    const AppLocalizations& l10n = l10nOf(this);
    if (title.isEmpty()) return setError(l10n.projectsTaskTitleRequired());
    if (!range_) return setError(l10n.projectsRangeRequired());
    // Set while submit_ runs, so pressing Enter again during the call does not add the task twice.
    if (busy_) return;
    busy_ = true;
    setError(std::nullopt);
    QPointer<TaskForm> self(this);
    const ProjectMessage result = submit_(title, *range_);
    if (!self) return;
    busy_ = false;
    setError(result);
    if (result) {
        // After a failure the title and range stay, and the next edit may submit by itself again.
        autoSubmitted_ = false;
        return;
    }
    title_->clear();
    range_.reset();
    // Stays set after a success: a form left open submits by itself again only once a later submit
    // has failed.
    autoSubmitted_ = true;
    timer_->stop();
    relabel();
    // Comes last, as the card's handler closes this form.
    if (done_) done_();
}

// ---- card

ProjectCard::ProjectCard(const ProjectRow& project, ProjectCardCallbacks callbacks, QWidget* host)
    : QObject(host), host_(host), project_(project), callbacks_(std::move(callbacks)),
      taskModel_(new MilestoneListModel(this)) {
    setObjectName(QStringLiteral("project-card-") + qs(project.id));
}

ProjectCard::~ProjectCard() {
    // The widgets stand in the column; they go with their card.
    if (form_) form_->deleteLater();
    if (banner_) banner_->deleteLater();
}

void ProjectCard::relabel() {
    const AppLocalizations& l10n = l10nOf(host_);
    // The text around the day, split once: years of plan items make thousands of these.
    const QString pattern = l10n.projectsPlannedOn();
    const qsizetype at = pattern.indexOf(QStringLiteral("{date}"));
    const QString before = at < 0 ? pattern : pattern.left(at);
    // Skips the 6 characters of "{date}". With "on {date}!" the mark is at 3, before is "on " and
    // after is "!".
    const QString after = at < 0 ? QString() : pattern.mid(at + 6);
    QStringList planned;
    std::set<std::string> seen;
    // One text for each distinct date, in order of first appearance. A pattern without the mark is
    // used as it stands, once per date.
    for (const auto& item : scheduled_)
        if (seen.insert(item.date).second) planned << (at < 0 ? pattern : before + qs(item.date) + after);
    planned_ = planned;
}

bool ProjectCard::present(const ProjectRow& project, const QString& today, const std::vector<ScheduledItem>& scheduled,
                          const std::optional<std::string>& selectedId) {
    // False tells the caller that nothing changed. The first call goes through even when the data
    // equals what the constructor was given.
    if (presented_ && project == project_ && today == today_ && scheduled == scheduled_ && selectedId == selectedId_)
        return false;
    // Must be worked out before scheduled_ is overwritten below, or the comparison would find no
    // change.
    const bool relabelNeeded = !presented_ || scheduled != scheduled_;
    presented_ = true;
    project_ = project;
    today_ = today;
    scheduled_ = scheduled;
    selectedId_ = selectedId;
    if (relabelNeeded) relabel();
    taskModel_->setTasks(project.milestones, today, selectedId);
    return true;
}

void ProjectCard::reschedule(const MilestoneRow& task) {
    // A missing or unreadable side takes the other's day.
    const auto s = gantt::parseDay(task.startDate);
    const auto t = gantt::parseDay(task.targetDate);
    std::optional<DayRange> initial;
    if (s || t) initial = DayRange{s.value_or(*t), t.value_or(*s)};
    // The reference may point into rows that are replaced while the picker is open, so the task is
    // copied first.
    const MilestoneRow copy = task;
    QPointer<ProjectCard> self(this);
    const auto picked = callbacks_.pickRange(initial);
    if (!picked || !self) return;
    setRange(copy, gantt::dayText(picked->first), gantt::dayText(picked->last));
}

void ProjectCard::selectTask(const std::string& taskId) {
    if (callbacks_.selectTask) callbacks_.selectTask(taskId);
}

void ProjectCard::toggleForm() {
    if (form_) {
        form_->hide();
        // Deleted later, not here: the form's own submit may still be running when its done step
        // leads to this point. Hiding takes it off the screen in the meantime.
        form_->deleteLater();
        // Cleared before the owner is told, so that it finds no form to place.
        form_ = nullptr;
        widgetsChanged();
        return;
    }
    form_ = new TaskForm(
        project_.id, [this] { return callbacks_.pickRange(std::nullopt); },
        [this](const QString& title, const DayRange& range) { return add(title, range); },
        [this] {
            // toggleForm would open a new form if this one were already closed.
            if (form_) toggleForm();
        },
        host_);
    // The owner hears of the form before it is shown and takes the focus.
    widgetsChanged();
    form_->show();
    form_->titleField()->setFocus();
}

void ProjectCard::widgetsChanged() {
    if (onWidgetsChanged) onWidgetsChanged();
}

// Every card operation shows what came back in the card banner, a success clearing it.
ProjectMessage ProjectCard::relay(const std::function<ProjectMessage()>& call) {
    QPointer<ProjectCard> self(this);
    const ProjectMessage out = call();
    // The call may end with the card gone; the banner is then left alone, but the caller still
    // gets the result.
    if (self) showBanner(out);
    return out;
}

ProjectMessage ProjectCard::add(const QString& title, const DayRange& range) {
    // The form gets the same message back, so a failed add shows both in the form and in the
    // card's banner.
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

ProjectMessage ProjectCard::renameProject(const QString& name) {
    return relay([&] { return callbacks_.renameProject(name); });
}

void ProjectCard::showBanner(const ProjectMessage& message) {
    if (!banner_) {
        // Nothing to clear when no banner was ever made.
        if (!message) return;
        // Made on the first message: most cards never show one.
        banner_ = new ErrorBanner(QStringLiteral("project-card-error-") + qs(project_.id), host_);
    }
    // Read before setMessage, which changes it.
    const bool wasShown = !banner_->isHidden();
    banner_->setMessage(message);
    // The owner is told when the banner appears or goes, and on each message, since new text can
    // change its height. Only a hidden banner that stays hidden passes in silence.
    if (wasShown != message.has_value() || message) widgetsChanged();
}

QString ProjectCard::bannerMessage() const { return banner_ && !banner_->isHidden() ? banner_->message() : QString(); }

} // namespace zp
