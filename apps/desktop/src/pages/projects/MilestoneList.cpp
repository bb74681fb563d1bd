#include "apps/desktop/src/pages/projects/MilestoneList.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/projects/ProjectCard.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/common/ActivateKeys.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString taskDateText(const MilestoneRow& m) {
    if (!m.startDate) return m.targetDate ? qs(*m.targetDate) : QString();
    return qs(*m.startDate) + QStringLiteral(" → ") + qs(m.targetDate.value_or(*m.startDate));
}

bool isOverdue(const MilestoneRow& m, const QString& today) {
    return !m.achievedAt && m.targetDate && qs(*m.targetDate) < today;
}

// Left edges of the fixed parts: a 3 px marker, then the 22 px tick box, 8 px apart.
constexpr int kMarkerWidth = 3;
constexpr int kGap = 8;
constexpr int kBox = 22;
constexpr int kPad = 2;

} // namespace

// ---- model

void MilestoneListModel::setTasks(const std::vector<MilestoneRow>& tasks, const QString& today,
                                  const std::optional<std::string>& selectedId) {
    std::vector<Line> next;
    next.reserve(tasks.size());
    for (const auto& t : tasks) next.push_back({t, selectedId == t.id, isOverdue(t, today)});
    bool sameIds = next.size() == rows_.size();
    for (std::size_t i = 0; sameIds && i < next.size(); ++i) sameIds = next[i].task.id == rows_[i].task.id;
    if (!sameIds) {
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        return;
    }
    // Runs of changed rows, each reported once.
    for (std::size_t i = 0; i < next.size();) {
        if (next[i] == rows_[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < next.size() && !(next[j] == rows_[j])) {
            rows_[j] = next[j];
            ++j;
        }
        Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(j - 1)));
        i = j;
    }
}

int MilestoneListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MilestoneListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Line& line = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return qs(line.task.title);
    case IdRole: return qs(line.task.id);
    case SelectedRole: return line.selected;
    case OverdueRole: return line.overdue;
    case AchievedRole: return line.task.achievedAt.has_value();
    default: return {};
    }
}

int MilestoneListModel::rowOf(const std::string& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].task.id == id) return static_cast<int>(i);
    return -1;
}

// ---- view

MilestoneListView::MilestoneListView(MilestoneListModel* model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("project-milestones"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    installPaintedRowsAccessible();
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        texts_.clear();
        modelChanged();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        forgetText(from.row(), to.row());
        update(rowRect(from.row()).united(rowRect(to.row())));
        if (editing()) placeEditor();
    });
    measure();
}

void MilestoneListView::measure() {
    const AppLocalizations& l10n = l10nOf(this);
    m_.title = shellFont(this, ShellFace::ui, 13);
    m_.mark = shellFont(this, ShellFace::ui, 11);
    m_.range = projectMonoFont(this, 12);
    m_.button = shellFont(this, ShellFace::ui, 12);
    m_.overdue = l10n.projectsOverdue();
    m_.achieved = l10n.projectsDone();
    m_.reschedule = l10n.projectsReschedule();
    const QFontMetrics title(m_.title), mark(m_.mark), range(m_.range), button(m_.button);
    m_.overdueWidth = mark.horizontalAdvance(m_.overdue) + 1;
    m_.achievedWidth = mark.horizontalAdvance(m_.achieved) + 1;
    m_.rangeWidth = static_cast<int>(std::round(168 * textScaleOf(this)));
    // The column is as wide as the label everywhere, so lines without the button line up.
    m_.actionWidth = button.horizontalAdvance(m_.reschedule) + 22;
    m_.buttonWidth = button.horizontalAdvance(m_.reschedule) + 12;
    m_.buttonHeight = button.height() + 8;
    m_.height = std::max({kBox, title.height(), mark.height(), range.height(), m_.buttonHeight}) + 2 * kPad;
    auto laid = [this](QStaticText& st, const QString& text, const QFont& font) {
        st = QStaticText(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font);
    };
    laid(m_.overdueText, m_.overdue, m_.mark);
    laid(m_.achievedText, m_.achieved, m_.mark);
    laid(m_.rescheduleText, m_.reschedule, m_.button);
    texts_.clear();
    if (editor_) editor_->setFont(m_.title);
    updateGeometry();
    update();
    if (editing()) placeEditor();
}

int MilestoneListView::rowHeight() const { return m_.height; }

QSize MilestoneListView::sizeHint() const { return {0, model_->count() * m_.height}; }

QRect MilestoneListView::rowRect(int row) const {
    if (row < 0 || row >= model_->count()) return {};
    return {0, row * m_.height, width(), m_.height};
}

QRect MilestoneListView::partRectAt(int row, MilestonePart part) const {
    if (row < 0 || row >= model_->count()) return {};
    const MilestoneRow& task = model_->task(row);
    const int top = row * m_.height;
    const int inner = m_.height - 2 * kPad;
    auto centred = [&](int x, int w, int h) { return QRect(x, top + (m_.height - h) / 2, w, h); };
    // Right to left, as the columns stand: action, dates, then the marks behind the title.
    const int actionLeft = width() - m_.actionWidth;
    const int rangeLeft = actionLeft - kGap - m_.rangeWidth;
    int markRight = rangeLeft - kGap;
    QRect achieved, overdue;
    if (task.achievedAt) {
        achieved = QRect(markRight - m_.achievedWidth, top + kPad, m_.achievedWidth, inner);
        markRight = achieved.left() - kGap;
    }
    if (model_->overdue(row)) {
        overdue = QRect(markRight - m_.overdueWidth, top + kPad, m_.overdueWidth, inner);
        markRight = overdue.left() - kGap;
    }
    const int titleLeft = kMarkerWidth + kGap + kBox + kGap;
    switch (part) {
    case MilestonePart::line: return rowRect(row);
    case MilestonePart::marker: return model_->selected(row) ? QRect(0, top + kPad, kMarkerWidth, inner) : QRect();
    case MilestonePart::done: return centred(kMarkerWidth + kGap, kBox, kBox);
    case MilestonePart::title:
        if (editedId_ == task.id) return {};
        return QRect(titleLeft, top + kPad, std::max(0, markRight - titleLeft), inner);
    case MilestonePart::overdue: return overdue;
    case MilestonePart::achieved: return achieved;
    case MilestonePart::range: return QRect(rangeLeft, top + kPad, m_.rangeWidth, inner);
    case MilestonePart::reschedule:
        if (!task.targetDate) return {};
        return centred(width() - m_.buttonWidth, m_.buttonWidth, m_.buttonHeight);
    }
    return {};
}

QString MilestoneListView::partTextAt(int row, MilestonePart part) const {
    if (row < 0 || row >= model_->count()) return {};
    const MilestoneRow& task = model_->task(row);
    const AppLocalizations& l10n = l10nOf(const_cast<MilestoneListView*>(this));
    switch (part) {
    case MilestonePart::line: return paintedRowName(row);
    case MilestonePart::marker: return {};
    case MilestonePart::done: return task.achievedAt ? l10n.projectsMarkNotDone() : l10n.projectsMarkDone();
    case MilestonePart::title: return qs(task.title);
    case MilestonePart::overdue: return m_.overdue;
    case MilestonePart::achieved: return m_.achieved;
    case MilestonePart::range:
        return QFontMetrics(m_.range).elidedText(taskDateText(task), Qt::ElideRight, m_.rangeWidth);
    case MilestonePart::reschedule: return m_.reschedule;
    }
    return {};
}

QRect MilestoneListView::partRect(const std::string& id, MilestonePart part) const {
    return partRectAt(model_->rowOf(id), part);
}

QString MilestoneListView::partText(const std::string& id, MilestonePart part) const {
    const int row = model_->rowOf(id);
    return partRectAt(row, part).isEmpty() ? QString() : partTextAt(row, part);
}

namespace {

struct KeyPrefix {
    const char* prefix;
    MilestonePart part;
};

// The most specific first: every key starts with the line's own prefix.
const KeyPrefix kKeys[] = {
    {"project-milestone-selected-", MilestonePart::marker},
    {"project-milestone-done-", MilestonePart::done},
    {"project-milestone-title-text-", MilestonePart::title},
    {"project-milestone-overdue-", MilestonePart::overdue},
    {"project-milestone-achieved-", MilestonePart::achieved},
    {"project-milestone-range-", MilestonePart::range},
    {"project-milestone-reschedule-", MilestonePart::reschedule},
    {"project-milestone-", MilestonePart::line},
};

} // namespace

QRect MilestoneListView::rectOf(const QString& key) const {
    for (const auto& k : kKeys) {
        const QString prefix = QString::fromLatin1(k.prefix);
        if (!key.startsWith(prefix)) continue;
        const int row = model_->rowOf(key.mid(prefix.size()).toStdString());
        if (row >= 0) return partRectAt(row, k.part);
    }
    return {};
}

QString MilestoneListView::textOf(const QString& key) const {
    for (const auto& k : kKeys) {
        const QString prefix = QString::fromLatin1(k.prefix);
        if (!key.startsWith(prefix)) continue;
        const int row = model_->rowOf(key.mid(prefix.size()).toStdString());
        if (row >= 0) return partRectAt(row, k.part).isEmpty() ? QString() : partTextAt(row, k.part);
    }
    return {};
}

// ---- accessibility

int MilestoneListView::paintedRowCount() const { return model_->count(); }

QString MilestoneListView::paintedRowName(int row) const {
    if (row < 0 || row >= model_->count()) return {};
    const MilestoneRow& task = model_->task(row);
    const AppLocalizations& l10n = l10nOf(const_cast<MilestoneListView*>(this));
    // The title, its dates and its marks.
    const QString comma = l10n.pick(QStringLiteral("，"), QStringLiteral(", "));
    QString spoken = qs(task.title);
    if (const QString dates = taskDateText(task); !dates.isEmpty()) spoken += comma + dates;
    if (model_->overdue(row)) spoken += comma + l10n.projectsOverdue();
    if (task.achievedAt) spoken += comma + l10n.projectsDone();
    return spoken;
}

QRect MilestoneListView::paintedRowRect(int row) const { return rowRect(row); }

int MilestoneListView::paintedCurrentRow() const { return currentId_ ? model_->rowOf(*currentId_) : -1; }

// ---- painting

void MilestoneListView::forgetText(int from, int to) {
    for (int row = std::max(0, from); row <= to && row < static_cast<int>(texts_.size()); ++row)
        texts_[static_cast<std::size_t>(row)].ready = false;
}

const MilestoneListView::LineText& MilestoneListView::lineText(int row) const {
    if (static_cast<int>(texts_.size()) != model_->count()) texts_.assign(static_cast<std::size_t>(model_->count()), {});
    LineText& line = texts_[static_cast<std::size_t>(row)];
    const int titleWidth = partRectAt(row, MilestonePart::title).width();
    if (line.ready && line.titleWidth == titleWidth) return line;
    const MilestoneRow& task = model_->task(row);
    // Laid out whole, and cut with an ellipsis only when that is too wide.
    auto laid = [](QStaticText& st, const QString& text, const QFont& font, int width) {
        auto prepare = [&](const QString& t) {
            st = QStaticText(t);
            st.setTextFormat(Qt::PlainText);
            st.setPerformanceHint(QStaticText::AggressiveCaching);
            st.prepare(QTransform(), font);
        };
        prepare(text);
        if (st.size().width() > width) prepare(QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, width)));
    };
    laid(line.title, qs(task.title), m_.title, titleWidth);
    laid(line.range, taskDateText(task), m_.range, m_.rangeWidth);
    line.titleWidth = titleWidth;
    line.ready = true;
    return line;
}

const QPixmap& MilestoneListView::box(bool done) const {
    const ThemeTokens& t = ThemeTokens::of(this);
    const QColor fill = done ? t.ink : t.paper;
    const QColor edge = done ? t.ink : t.lineStrong;
    const QColor glyph = done ? t.paper : t.ink;
    const qreal ratio = devicePixelRatioF();
    Box& b = boxes_[done ? 1 : 0];
    if (!b.pixmap.isNull() && b.fill == fill && b.edge == edge && b.glyph == glyph && b.ratio == ratio) return b.pixmap;
    b = {QPixmap(QSize(kBox, kBox) * ratio), fill, edge, glyph, ratio};
    b.pixmap.setDevicePixelRatio(ratio);
    b.pixmap.fill(Qt::transparent);
    // As the program's square tick box draws itself.
    QPainter p(&b.pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r(0, 0, kBox, kBox);
    QPainterPath path;
    path.addRoundedRect(QRectF(r).adjusted(2.75, 2.75, -2.75, -2.75), 3, 3);
    p.fillPath(path, fill);
    p.setPen(QPen(edge, 1.5));
    p.drawPath(path);
    p.setPen(glyph);
    p.setFont(monoFont(13));
    p.drawText(r, Qt::AlignCenter, done ? QStringLiteral("✓") : QStringLiteral("○"));
    return b.pixmap;
}

namespace {

// Vertically centred in r at x, as a one-line label draws its text.
QPointF textAt(const QRect& r, int x, const QFont& font) {
    return QPointF(x, r.top() + (r.height() - QFontMetrics(font).height()) / 2);
}

} // namespace

void MilestoneListView::paintEvent(QPaintEvent* event) {
    const int count = model_->count();
    if (count == 0 || m_.height <= 0) return;
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    const QRect exposed = event->rect();
    const int from = std::max(0, exposed.top() / m_.height);
    const int to = std::min(count - 1, exposed.bottom() / m_.height);
    const int current = hasFocus() ? paintedCurrentRow() : -1;
    for (int row = from; row <= to; ++row) {
        const MilestoneRow& task = model_->task(row);
        const bool done = task.achievedAt.has_value();
        if (model_->selected(row)) {
            QColor tint = t.accentLine;
            tint.setAlphaF(0.08);
            p.fillRect(rowRect(row), tint);
            p.fillRect(partRectAt(row, MilestonePart::marker), t.accentLine);
        }
        p.drawPixmap(partRectAt(row, MilestonePart::done).topLeft(), box(done));
        const LineText& text = lineText(row);
        if (const QRect r = partRectAt(row, MilestonePart::title); !r.isEmpty()) {
            p.setFont(m_.title);
            p.setPen(t.ink);
            p.drawStaticText(textAt(r, r.left(), m_.title), text.title);
        }
        p.setFont(m_.mark);
        if (const QRect r = partRectAt(row, MilestonePart::overdue); !r.isEmpty()) {
            p.setPen(t.accentInk);
            p.drawStaticText(textAt(r, r.left(), m_.mark), m_.overdueText);
        }
        if (const QRect r = partRectAt(row, MilestonePart::achieved); !r.isEmpty()) {
            p.setPen(t.meta);
            p.drawStaticText(textAt(r, r.left(), m_.mark), m_.achievedText);
        }
        {
            const QRect r = partRectAt(row, MilestonePart::range);
            p.setFont(m_.range);
            p.setPen(t.meta);
            p.drawStaticText(textAt(r, r.right() + 1 - static_cast<int>(std::ceil(text.range.size().width())), m_.range),
                             text.range);
        }
        if (const QRect r = partRectAt(row, MilestonePart::reschedule); !r.isEmpty()) {
            if (hovered_ && *hovered_ == Hit{task.id, MilestonePart::reschedule}) {
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(t.sunken);
                p.drawRoundedRect(QRectF(r), 4, 4);
                p.restore();
            }
            p.setFont(m_.button);
            p.setPen(t.accentInk);
            p.drawStaticText(textAt(r, r.left() + (r.width() - static_cast<int>(std::round(m_.rescheduleText.size().width()))) / 2,
                                    m_.button),
                             m_.rescheduleText);
        }
        if (row == current) {
            // The keyboard's part, framed as a focused control is.
            const QRect r = partRectAt(row, currentPart_);
            if (!r.isEmpty()) {
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(t.ink, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
                p.restore();
            }
        }
    }
}

// ---- pointer

std::optional<MilestoneListView::Hit> MilestoneListView::hitAt(const QPoint& pos) const {
    if (m_.height <= 0 || pos.y() < 0 || !rect().contains(pos)) return std::nullopt;
    const int row = pos.y() / m_.height;
    if (row >= model_->count()) return std::nullopt;
    const std::string& id = model_->task(row).id;
    for (MilestonePart part : {MilestonePart::done, MilestonePart::title, MilestonePart::reschedule})
        if (partRectAt(row, part).contains(pos)) return Hit{id, part};
    for (MilestonePart part : {MilestonePart::overdue, MilestonePart::achieved, MilestonePart::range})
        if (partRectAt(row, part).contains(pos)) return Hit{id, part};
    return Hit{id, MilestonePart::line};
}

void MilestoneListView::updatePart(const std::optional<Hit>& hit) {
    if (hit) update(partRect(hit->id, hit->part));
}

void MilestoneListView::mouseMoveEvent(QMouseEvent* event) {
    const auto hit = hitAt(event->position().toPoint());
    if (hit != hovered_) {
        updatePart(hovered_);
        updatePart(hit);
        hovered_ = hit;
        const MilestonePart part = hit ? hit->part : MilestonePart::line;
        if (part == MilestonePart::done || part == MilestonePart::reschedule) setCursor(Qt::PointingHandCursor);
        else if (part == MilestonePart::title) setCursor(Qt::IBeamCursor);
        else unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void MilestoneListView::leaveEvent(QEvent* event) {
    updatePart(hovered_);
    hovered_.reset();
    unsetCursor();
    QWidget::leaveEvent(event);
}

void MilestoneListView::mousePressEvent(QMouseEvent* event) {
    pressed_.reset();
    const auto hit = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : std::nullopt;
    if (!hit) return QWidget::mousePressEvent(event);
    event->accept();
    const int row = model_->rowOf(hit->id);
    // The tick and the button act on release, over the part pressed; the title and the rest at once.
    if (hit->part == MilestonePart::done || hit->part == MilestonePart::reschedule) {
        pressed_ = hit;
        return;
    }
    if (hit->part == MilestonePart::title) {
        setCurrent(hit->id, MilestonePart::title);
        return activate(row, MilestonePart::title);
    }
    activate(row, MilestonePart::line);
}

void MilestoneListView::mouseReleaseEvent(QMouseEvent* event) {
    const auto pressed = pressed_;
    pressed_.reset();
    if (!pressed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    if (hitAt(event->position().toPoint()) != pressed) return;
    setCurrent(pressed->id, pressed->part);
    activate(model_->rowOf(pressed->id), pressed->part);
}

void MilestoneListView::activate(int row, MilestonePart part) {
    if (row < 0 || row >= model_->count()) return;
    // A copy: the write reloads the model under it.
    const MilestoneRow task = model_->task(row);
    switch (part) {
    case MilestonePart::done:
        GuardedAction(QStringLiteral("projects.task.done")).run(this, [&] {
            if (actions_.setAchieved) actions_.setAchieved(task, !task.achievedAt.has_value());
        });
        break;
    case MilestonePart::title: beginEditing(task.id); break;
    case MilestonePart::reschedule:
        if (!task.targetDate) break;
        GuardedAction(QStringLiteral("projects.task.reschedule")).run(this, [&] {
            if (actions_.reschedule) actions_.reschedule(task);
        });
        break;
    default:
        if (actions_.select) actions_.select(task.id);
        break;
    }
}

bool MilestoneListView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto hit = hitAt(help->pos());
        if (hit && hit->part == MilestonePart::done) {
            const int row = model_->rowOf(hit->id);
            QToolTip::showText(help->globalPos(), partTextAt(row, MilestonePart::done), this,
                               partRectAt(row, MilestonePart::done));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

// ---- keyboard

std::vector<MilestonePart> MilestoneListView::keyParts(int row) const {
    std::vector<MilestonePart> parts{MilestonePart::done, MilestonePart::title};
    if (row >= 0 && row < model_->count() && model_->task(row).targetDate) parts.push_back(MilestonePart::reschedule);
    return parts;
}

void MilestoneListView::setCurrent(const std::string& id, MilestonePart part) {
    const int before = paintedCurrentRow();
    currentId_ = id;
    currentPart_ = part;
    update(rowRect(before));
    const int row = paintedCurrentRow();
    update(rowRect(row));
    if (hasFocus()) notifyPaintedRowFocus(this, row);
}

void MilestoneListView::moveCurrent(int rows, int parts) {
    const int count = model_->count();
    if (count == 0) return;
    int row = std::clamp(paintedCurrentRow() < 0 ? 0 : paintedCurrentRow() + rows, 0, count - 1);
    const auto partsHere = keyParts(row);
    auto at = std::find(partsHere.begin(), partsHere.end(), currentPart_);
    int index = at == partsHere.end() ? 0 : static_cast<int>(at - partsHere.begin());
    index = std::clamp(index + parts, 0, static_cast<int>(partsHere.size()) - 1);
    setCurrent(model_->task(row).id, partsHere[static_cast<std::size_t>(index)]);
    // The page scrolls so that the keyboard's line is on screen.
    const QRect r = rowRect(row);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget() && scroll->widget()->isAncestorOf(this)) {
            const QPoint at = mapTo(scroll->widget(), r.center());
            scroll->ensureVisible(at.x(), at.y(), 0, r.height() / 2 + 8);
            break;
        }
}

void MilestoneListView::keyPressEvent(QKeyEvent* event) {
    // Keys the open field leaves are not the list's.
    if (editing()) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up: moveCurrent(-1, 0); break;
    case Qt::Key_Down: moveCurrent(1, 0); break;
    case Qt::Key_Left: moveCurrent(0, -1); break;
    case Qt::Key_Right: moveCurrent(0, 1); break;
    case Qt::Key_F2:
        if (paintedCurrentRow() >= 0) activate(paintedCurrentRow(), MilestonePart::title);
        break;
    default:
        if (isActivateKey(event)) {
            if (paintedCurrentRow() < 0) moveCurrent(0, 0);
            else if (!event->isAutoRepeat()) activate(paintedCurrentRow(), currentPart_);
            break;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MilestoneListView::focusInEvent(QFocusEvent* event) {
    if (paintedCurrentRow() < 0 && model_->count() > 0) currentId_ = model_->task(0).id;
    update(rowRect(paintedCurrentRow()));
    notifyPaintedRowFocus(this, paintedCurrentRow());
    QWidget::focusInEvent(event);
}

void MilestoneListView::focusOutEvent(QFocusEvent* event) {
    update(rowRect(paintedCurrentRow()));
    QWidget::focusOutEvent(event);
}

// ---- model, language, size

void MilestoneListView::modelChanged() {
    hovered_.reset();
    pressed_.reset();
    if (editing() && model_->rowOf(editedId_) < 0) {
        // The line being edited went away: its field goes with it.
        editedId_.clear();
        saving_ = false;
        if (editor_) editor_->hide();
    }
    updateGeometry();
    update();
    if (editing()) placeEditor();
}

void MilestoneListView::changeEvent(QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::LanguageChange || type == QEvent::FontChange || type == QEvent::StyleChange) measure();
    else if (type == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

void MilestoneListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Titles are cut to the new width when next painted.
    if (editing()) placeEditor();
}

// ---- the title field

void MilestoneListView::beginEditing(const std::string& id) {
    const int row = model_->rowOf(id);
    if (row < 0 || editing()) return;
    const QRect title = partRectAt(row, MilestonePart::title);
    editedId_ = id;
    editedFrom_ = qs(model_->task(row).title);
    saving_ = false;
    if (!editor_) {
        // Made on the first edit: a page holds thousands of titles and edits a few.
        editor_ = new EscapeField(this);
        editor_->setFrame(false);
        editor_->setTextMargins(0, 0, 0, 0);
        editor_->setFont(m_.title);
        connect(editor_, &QLineEdit::returnPressed, this, [this] { commit(); });
        editor_->onFocusOut = [this] { commit(); };
        editor_->onEscape = [this] {
            if (editing()) stopEditing();
        };
    }
    editor_->setObjectName(QStringLiteral("project-milestone-title-field-") + qs(id));
    editor_->setText(editedFrom_);
    editor_->setGeometry(title);
    update(title);
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
    editor_->selectAll();
}

void MilestoneListView::placeEditor() {
    const int row = model_->rowOf(editedId_);
    if (!editor_ || row < 0) return;
    // Where the title stands while it is not edited.
    const std::string id = editedId_;
    editedId_.clear();
    const QRect title = partRectAt(row, MilestonePart::title);
    editedId_ = id;
    editor_->setGeometry(title);
}

void MilestoneListView::commit() {
    if (!editing() || saving_) return;
    saving_ = true;
    const QString typed = editor_->text();
    const int row = model_->rowOf(editedId_);
    if (row < 0 || typed.trimmed() == editedFrom_.trimmed()) return stopEditing();
    const MilestoneRow task = model_->task(row);
    QPointer<MilestoneListView> self(this);
    GuardedAction(QStringLiteral("projects.task.rename")).run(this, [&] {
        if (actions_.rename) actions_.rename(task, typed); // the card shows what comes back
    });
    if (self) stopEditing();
}

void MilestoneListView::stopEditing() {
    saving_ = false;
    const std::string id = editedId_;
    editedId_.clear();
    if (!editor_) return;
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    editor_->clearFocus();
    // The keyboard stays on the line it edited.
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    update(partRect(id, MilestonePart::line));
}

} // namespace zp
