#include "apps/desktop/src/pages/projects/ProjectCardColumn.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/projects/MilestoneList.h"
#include "apps/desktop/src/pages/projects/ProjectCard.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

namespace zp {

namespace {

// Cards this far above or below the screen are built too, so a scroll step shows no gap.
constexpr int overscan = 240;

} // namespace

// Holds no items: it is here so that a card that grows (a form shown, a banner) is laid out in
// the same pass as the page around it, as a box layout would be.
class ProjectCardColumn::Placement : public QLayout {
public:
    explicit Placement(ProjectCardColumn* column) : QLayout(column), column_(column) { setContentsMargins(0, 0, 0, 0); }
    void addItem(QLayoutItem* item) override { delete item; }
    QLayoutItem* itemAt(int) const override { return nullptr; }
    QLayoutItem* takeAt(int) override { return nullptr; }
    int count() const override { return 0; }
    QSize sizeHint() const override { return column_->sizeHint(); }
    QSize minimumSize() const override { return column_->sizeHint(); }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        column_->relayout();
    }

private:
    ProjectCardColumn* column_;
};

ProjectCardColumn::ProjectCardColumn(Make make, Present present, QWidget* parent)
    : QWidget(parent), make_(std::move(make)), present_(std::move(present)) {
    setObjectName(QStringLiteral("project-cards"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    new Placement(this);
}

void ProjectCardColumn::setProjects(const std::vector<ProjectRow>& projects,
                                    const std::map<std::string, int>& plannedDays) {
    std::map<std::string, QPointer<ProjectCard>> built;
    for (auto& s : slots_)
        if (s.card) built[s.id] = s.card;
    std::vector<Slot> next;
    next.reserve(projects.size());
    indexOf_.clear();
    for (const auto& p : projects) {
        Slot s;
        s.id = p.id;
        s.lines = static_cast<int>(p.milestones.size());
        if (auto it = plannedDays.find(p.id); it != plannedDays.end()) s.plannedDays = it->second;
        if (auto it = built.find(p.id); it != built.end()) {
            s.card = it->second;
            built.erase(it);
        }
        indexOf_[p.id] = next.size();
        next.push_back(std::move(s));
    }
    // deleteLater: the card whose button led here may still be on the stack.
    for (auto& [id, card] : built)
        if (card) {
            card->hide();
            card->deleteLater();
        }
    slots_ = std::move(next);
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].card) present_(slots_[i].card, slots_[i].id, i > 0);
    measure();
    place();
    buildShown();
}

ProjectCard* ProjectCardColumn::cardOf(const std::string& projectId) const {
    auto it = indexOf_.find(projectId);
    return it == indexOf_.end() ? nullptr : slots_[it->second].card.data();
}

bool ProjectCardColumn::allBuilt() const {
    return std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.card.isNull(); });
}

int ProjectCardColumn::builtCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.card.isNull(); }));
}

QSize ProjectCardColumn::sizeHint() const { return {0, total_}; }

int ProjectCardColumn::heightOf(ProjectCard* card) const {
    QLayout* layout = card->layout();
    if (!layout) return card->sizeHint().height();
    const int w = std::max(1, width());
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
}

int ProjectCardColumn::estimate(const Slot& slot) const {
    if (plannedWidth_ == 0) {
        const AppLocalizations& l10n = l10nOf(const_cast<ProjectCardColumn*>(this));
        const QFontMetrics fm(projectMonoFont(this, 11.5));
        plannedWidth_ = fm.horizontalAdvance(QString(l10n.projectsPlannedOn()).replace(QStringLiteral("{date}"),
                                                                                      QStringLiteral("2025-06-03"))) +
                        10;
        plannedRow_ = fm.height() + 4;
    }
    // Before any card taught its sizes, guess low: a window that holds the page grows to a
    // guess too large and stays that size.
    const int lineHeight = lineHeight_ > 0 ? lineHeight_ : QFontMetrics(font()).height();
    const int base = baseHeight_ > 0 ? baseHeight_ : lineHeight;
    int rows = 0;
    if (slot.plannedDays > 0) {
        const int perRow = std::max(1, std::max(1, width()) / plannedWidth_);
        rows = (slot.plannedDays + perRow - 1) / perRow;
    }
    // A card without tasks shows one line of text in their place.
    return base + std::max(slot.lines, 1) * lineHeight + rows * plannedRow_;
}

void ProjectCardColumn::learn(const Slot& slot, int height) {
    if (slot.lines > 0) lineHeight_ = std::max(1, slot.card->taskView()->rowHeight());
    if (lineHeight_ <= 0) return;
    int rows = 0;
    if (slot.plannedDays > 0 && plannedWidth_ > 0) {
        const int perRow = std::max(1, std::max(1, width()) / plannedWidth_);
        rows = (slot.plannedDays + perRow - 1) / perRow;
    }
    baseHeight_ = std::max(0, height - std::max(slot.lines, 1) * lineHeight_ - rows * plannedRow_);
}

bool ProjectCardColumn::measure() {
    const int before = total_;
    int total = 0;
    for (auto& s : slots_) {
        if (s.card) {
            s.height = heightOf(s.card);
            learn(s, s.height);
        }
        total += s.height;
    }
    // Gaps take what the built cards taught.
    total = 0;
    for (auto& s : slots_) {
        if (!s.card) s.height = estimate(s);
        total += s.height;
    }
    total_ = total;
    if (total_ != before) updateGeometry();
    return total_ != before;
}

void ProjectCardColumn::place() {
    int y = 0;
    for (auto& s : slots_) {
        if (s.card) {
            const QRect r(0, y, width(), s.height);
            if (s.card->geometry() != r) s.card->setGeometry(r);
        }
        y += s.height;
    }
}

QRect ProjectCardColumn::shownArea() const {
    // This column's rectangle cut by every ancestor up to the window, in this column's terms.
    QRect r = rect();
    QPoint offset(0, 0);
    const QWidget* w = this;
    while (!w->isWindow() && w->parentWidget()) {
        offset += w->pos();
        r.translate(w->pos());
        r &= w->parentWidget()->rect();
        w = w->parentWidget();
    }
    if (r.isEmpty()) return {};
    return r.translated(-offset);
}

void ProjectCardColumn::buildShown() {
    if (building_ || slots_.empty() || !isVisible() || width() <= 0) return;
    building_ = true;
    // A built card may be taller or shorter than its gap, which moves the ones below: go again
    // until the shown part holds only built cards.
    for (int round = 0; round < 8; ++round) {
        const QRect shown = shownArea();
        if (shown.isEmpty()) break;
        const int top = shown.top() - overscan;
        const int bottom = shown.bottom() + overscan;
        bool builtAny = false;
        int y = 0;
        for (std::size_t i = 0; i < slots_.size() && y <= bottom; ++i) {
            Slot& s = slots_[i];
            if (!s.card && y + s.height >= top) {
                s.card = make_(s.id, this);
                present_(s.card, s.id, i > 0);
                s.height = heightOf(s.card);
                learn(s, s.height);
                s.card->setGeometry(0, y, width(), s.height);
                s.card->show();
                s.card->installEventFilter(this);
                builtAny = true;
            }
            y += s.height;
        }
        if (!builtAny) break;
        measure();
        place();
    }
    building_ = false;
}

void ProjectCardColumn::relayout() {
    if (building_) return scheduleMeasure();
    measure();
    place();
    buildShown();
}

void ProjectCardColumn::scheduleMeasure() {
    if (measurePending_) return;
    measurePending_ = true;
    QPointer<ProjectCardColumn> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->measurePending_ = false;
            self->measure();
            self->place();
            self->buildShown();
        },
        Qt::QueuedConnection);
}

void ProjectCardColumn::watchAncestors() {
    for (auto& w : watched_)
        if (w) w->removeEventFilter(this);
    watched_.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.emplace_back(w);
        if (w->isWindow()) break;
    }
}

bool ProjectCardColumn::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
        relayout();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        break;
    case QEvent::LanguageChange:
    case QEvent::FontChange:
        plannedWidth_ = 0;
        scheduleMeasure();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ProjectCardColumn::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched->parent() == this) {
        // A card grew or shrank (a form, a banner, new lines): the ones below move at once, so
        // the next click lands where the card now shows.
        if (type == QEvent::LayoutRequest) relayout();
    } else if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
        // An ancestor moved (the page scrolled) or the screen around it changed size.
        buildShown();
    } else if (type == QEvent::ParentChange) {
        watchAncestors();
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectCardColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    measure();
    place();
    buildShown();
}

void ProjectCardColumn::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchAncestors();
    buildShown();
}

} // namespace zp
