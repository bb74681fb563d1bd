/*
 * Paints a list of text, button, box and rule parts inside a single widget, and supplies the hit
 * testing, hover, tooltips and accessibility that separate child widgets would bring. arrange()
 * produces the parts for a width; applyLayout() stores them in parts_ and indexes them by key, and
 * painting, mouse handling and lookups read that vector. hovered_ and pressed_ are positions in
 * it, so relayout() and a change of width reset them before it is rebuilt. Cached heights depend
 * on the cached fonts, so the two are dropped together. A free function at the end appends the
 * button parts of a goal row.
 */
#include "apps/desktop/src/features/goals/GoalPaintedList.h"

#include "apps/desktop/src/features/goals/GoalRowActions.h"
#include "apps/desktop/src/features/goals/GoalTextCache.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace zp {

namespace {

// The colours goalLabel gives each role.
TokenRole colourOf(GoalText role) {
    // Yields a pointer to a ThemeTokens member, not a colour; paintEvent applies it to the theme
    // in force at that moment. Roles without a case of their own get ink.
    switch (role) {
    case GoalText::meta: return &ThemeTokens::meta;
    case GoalText::head: return &ThemeTokens::faint;
    case GoalText::warning: return &ThemeTokens::accentInk;
    default: return &ThemeTokens::ink;
    }
}

// The click handler decides, not the kind, so a box or a text with a handler takes part in hit
// testing too.
bool interactive(const GoalPaintedList::Part& part) { return static_cast<bool>(part.onClick); }

} // namespace

namespace {

// One keyed part as an accessible child of its list.
class PaintedPartAccessible : public QAccessibleInterface {
public:
    // The part is remembered by key because a layout rebuilds the parts and can shift their
    // positions; each query looks the key up again.
    PaintedPartAccessible(GoalPaintedList* list, QString key) : list_(list), key_(std::move(key)) {}
    // Turns false when the list is destroyed, which clears the QPointer, or when a layout no
    // longer yields an announced part with this key.
    bool isValid() const override { return list_ && find(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        const auto part = find();
        return part && t == QAccessible::Name ? part->name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Part rectangles are relative to the list, while accessibility clients expect screen
    // coordinates, so the corner is mapped and the size kept.
    QRect rect() const override {
        const auto part = find();
        return part && list_ ? QRect(list_->mapToGlobal(part->rect.topLeft()), part->rect.size()) : QRect();
    }
    QAccessible::Role role() const override {
        const auto part = find();
        return part && part->pressable ? QAccessible::Button : QAccessible::StaticText;
    }
    QAccessible::State state() const override { return {}; }
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
    // Returns a copy, so the answer stays usable after a later layout replaces the parts.
    std::optional<GoalPaintedList::Announced> find() const {
        if (!list_) return std::nullopt;
        for (auto& part : list_->announcedParts())
            if (part.key == key_) return part;
        return std::nullopt;
    }

private:
    QPointer<GoalPaintedList> list_;
    QString key_;
};

// Presents the announced parts as the list's children. child() and indexOfChild() share the order
// of announcedParts() and the same cache, so an index and its interface lead back to each other
// while the parts stay the same.
class PaintedListAccessible : public QAccessibleWidget {
public:
    explicit PaintedListAccessible(GoalPaintedList* list) : QAccessibleWidget(list, QAccessible::List) {}
    int childCount() const override { return static_cast<int>(list()->announcedParts().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto parts = list()->announcedParts();
        if (index < 0 || index >= static_cast<int>(parts.size())) return nullptr;
        return cached(parts[static_cast<std::size_t>(index)].key);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto parts = list()->announcedParts();
        // Comparing pointers works because cached() hands out the same interface each time for a
        // key.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (cached(parts[i].key) == child) return static_cast<int>(i);
        return -1;
    }

private:
    GoalPaintedList* list() const { return static_cast<GoalPaintedList*>(widget()); }
    // One interface per key for the list's life, as the registry expects stable children.
    QAccessibleInterface* cached(const QString& key) const {
        auto it = children_.find(key);
        if (it == children_.end()) {
            auto* made = new PaintedPartAccessible(list(), key);
            // A painted part has no QObject through which Qt could find its interface, so it is
            // registered by hand.
            QAccessible::registerAccessibleInterface(made);
            it = children_.insert(key, made);
        }
        return *it;
    }
    // Mutable because the const queries above fill it on demand.
    mutable QHash<QString, QAccessibleInterface*> children_;
};

// qobject_cast also accepts subclasses of the list. Null for other objects leaves them to Qt's
// remaining factories.
QAccessibleInterface* paintedListFactory(const QString&, QObject* object) {
    if (auto* list = qobject_cast<GoalPaintedList*>(object)) return new PaintedListAccessible(list);
    return nullptr;
}

} // namespace

// Boxes and rules are left out even when clickable, as are parts without a key or text. A button's
// text, which is otherwise its tooltip, becomes the name that is announced for its icon.
std::vector<GoalPaintedList::Announced> GoalPaintedList::announcedParts() const {
    std::vector<Announced> out;
    for (const Part& part : parts_) {
        if (part.key.isEmpty() || part.text.isEmpty()) continue;
        if (part.kind != PartKind::text && part.kind != PartKind::button) continue;
        out.push_back({part.key, part.text, part.rect, bool(part.onClick)});
    }
    return out;
}

GoalPaintedList::GoalPaintedList(QWidget* parent) : QWidget(parent) {
    // A static local is initialised once, so the factory is installed once however many lists are
    // created.
    static const bool installed = [] {
        QAccessible::installFactory(paintedListFactory);
        return true;
    }();
    (void)installed;
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height-for-width flag is not among the arguments of the call above, so the policy is
    // read back, changed and set again. It makes a parent layout ask heightForWidth().
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Fills the fonts for role values 0 to 6 together on the first call after a reset; a role with a
// higher value needs the loop bound raised. The returned reference is good until fonts_ is next
// reset.
const QFont& GoalPaintedList::fontOf(GoalText role) const {
    if (!fonts_) {
        fonts_.emplace();
        for (int r = 0; r < 7; ++r) (*fonts_)[static_cast<std::size_t>(r)] = goalFont(this, static_cast<GoalText>(r));
    }
    return (*fonts_)[static_cast<std::size_t>(role)];
}

// With no vector to fill, arrange() serves here for its returned height alone. Layouts can ask for
// the same width repeatedly, so the answer is kept per width.
int GoalPaintedList::heightForWidth(int width) const {
    auto it = heights_.constFind(width);
    if (it != heights_.constEnd()) return *it;
    const int h = arrange(width, nullptr);
    heights_.insert(width, h);
    return h;
}

// Until a positive width has been laid out, 600 stands in for it.
QSize GoalPaintedList::sizeHint() const {
    const int w = laidWidth_ > 0 ? laidWidth_ : 600;
    return {w, heightForWidth(w)};
}

QSize GoalPaintedList::minimumSizeHint() const { return {0, 0}; }

// The caches go first so that the new layout cannot pick up an old font or height.
// updateGeometry() makes the parent layout ask for the size again, and update() repaints even if
// the size stays the same.
void GoalPaintedList::relayout() {
    heights_.clear();
    fonts_.reset();
    hovered_ = -1;
    pressed_ = -1;
    applyLayout(width());
    updateGeometry();
    update();
}

// The previous editor goes through deleteLater(), so it survives until control returns to the
// event loop, even if one of its own signals led here. Passing null just removes it. Moving a
// widget to a new parent hides it; applyLayout() places and shows it, provided its object name
// equals the key of a part.
void GoalPaintedList::setEditor(QLineEdit* editor) {
    if (editor_ && editor_ != editor) editor_->deleteLater();
    editor_ = editor;
    if (editor_) editor_->setParent(this);
}

void GoalPaintedList::applyLayout(int width) {
    laidWidth_ = width;
    parts_.clear();
    index_.clear();
    arrange(width, &parts_);
    // Inserting replaces an earlier entry, so if two parts share a key, lookups find the later
    // one.
    for (int i = 0; i < static_cast<int>(parts_.size()); ++i)
        if (!parts_[static_cast<std::size_t>(i)].key.isEmpty())
            index_.insert(parts_[static_cast<std::size_t>(i)].key, i);
    // Must follow the indexing, since rectOf() reads index_. A key that is not found gives a null
    // rectangle, which hides the editor.
    if (editor_) {
        const QRect at = rectOf(editor_->objectName());
        editor_->setGeometry(at);
        editor_->setVisible(!at.isNull());
    }
}

void GoalPaintedList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Parts depend on the width alone, so a change of height keeps them and the hover state.
    if (width() != laidWidth_) {
        hovered_ = -1;
        pressed_ = -1;
        applyLayout(width());
    }
}

void GoalPaintedList::changeEvent(QEvent* event) {
    // Fonts follow the theme and the text scale, which reach the widget as these events.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fonts_.reset();
        heights_.clear();
        applyLayout(width());
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void GoalPaintedList::paintEvent(QPaintEvent* event) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const QRect exposed = event->rect();
    QPainter p(this);
    // Parts are painted in vector order, so a box has to come before the texts and buttons that
    // lie on it.
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        if (!part.rect.intersects(exposed)) continue;
        switch (part.kind) {
        case PartKind::box:
            if (part.washOnHover && static_cast<int>(i) == hovered_) {
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(t.wash2);
                p.drawRoundedRect(QRectF(part.rect), 4, 4);
                p.restore();
            }
            break;
        case PartKind::rule: p.fillRect(part.rect, t.lineSoft); break;
        case PartKind::button:
            paintGoalGlyph(p, QRectF(part.rect), part.glyph, static_cast<int>(i) == hovered_, t);
            break;
        case PartKind::text: {
            const QFont& font = fontOf(part.role);
            // The part's width is passed for wrapped text, and -1 for text that does not wrap.
            const GoalTextLayout& laid = GoalTextCache::layout(part.text, font, part.wrap ? part.rect.width() : -1);
            p.setFont(font);
            p.setPen(t.*colourOf(part.role));
            // Centred in its box as a label draws it, and cut at the box as a label is.
            const int dy = (part.rect.height() - laid.boxHeight) / 2;
            // dy is negative for text taller than its part: 28 high in a part of 20 gives -4, and
            // the clip trims 4 pixels at both top and bottom. Saving and restoring keeps the clip
            // from affecting later parts.
            p.save();
            p.setClipRect(part.rect);
            p.drawStaticText(QPoint(part.rect.left(), part.rect.top() + dy), laid.text);
            p.restore();
            break;
        }
        }
    }
}

// Parts without a handler are looked through. With a clickable box at 0, plain text at 1 and a
// button at 2, a point on the text gives 0 and a point on the button gives 2. Returns -1 when
// nothing clickable is hit.
int GoalPaintedList::interactiveAt(const QPoint& pos) const {
    // Buttons sit inside boxes: the last part that holds the point wins.
    for (int i = static_cast<int>(parts_.size()) - 1; i >= 0; --i) {
        const Part& part = parts_[static_cast<std::size_t>(i)];
        if (interactive(part) && part.rect.contains(pos)) return i;
    }
    return -1;
}

// Takes -1 or a valid position in parts_. update() merely schedules painting, so the old part,
// though marked before hovered_ changes, is drawn with the new value.
void GoalPaintedList::setHovered(int index) {
    if (index == hovered_) return;
    auto repaint = [this](int i) {
        if (i < 0 || i >= static_cast<int>(parts_.size())) return;
        const Part& part = parts_[static_cast<std::size_t>(i)];
        // Other parts look the same hovered or not, so they need no repaint.
        if (part.kind == PartKind::button || part.washOnHover) update(part.rect);
    };
    repaint(hovered_);
    hovered_ = index;
    repaint(hovered_);
    if (index >= 0) setCursor(parts_[static_cast<std::size_t>(index)].cursor);
    else unsetCursor();
}

void GoalPaintedList::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 5
    // down gives 11 and counts as a drag. A part without a drag handler stays pressed and can
    // still be clicked.
    if (pressed_ >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Copied because the handler may cause parts_ to be rebuilt while it runs.
        const auto drag = parts_[static_cast<std::size_t>(pressed_)].onDrag;
        if (drag) {
            // A drag is no click: the release after it picks nothing.
            pressed_ = -1;
            drag();
            return;
        }
    }
    setHovered(interactiveAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

// Without this the last part would stay highlighted after the pointer has left.
void GoalPaintedList::leaveEvent(QEvent* event) {
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void GoalPaintedList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press that hits nothing clickable stores -1 and goes on to the base class, which
        // leaves it for the parent.
        pressed_ = interactiveAt(event->position().toPoint());
        pressAt_ = event->position().toPoint();
        if (pressed_ >= 0) {
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void GoalPaintedList::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before anything else, so no press outlives its release. A click needs the release to
    // land on the part that was pressed; sliding off it cancels.
    const int pressed = pressed_;
    pressed_ = -1;
    if (event->button() == Qt::LeftButton && pressed >= 0 && interactiveAt(event->position().toPoint()) == pressed) {
        // The action may rebuild or delete this list: it runs from a copy.
        const auto action = parts_[static_cast<std::size_t>(pressed)].onClick;
        event->accept();
        action();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool GoalPaintedList::event(QEvent* event) {
    // The text sizes come from the theme of the window the list stands in.
    if (event->type() == QEvent::ParentChange) {
        fonts_.reset();
        heights_.clear();
        applyLayout(width());
        updateGeometry();
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int at = interactiveAt(help->pos());
        // Text parts show no tooltip, since their text is already on screen.
        if (at >= 0 && !parts_[static_cast<std::size_t>(at)].text.isEmpty() &&
            parts_[static_cast<std::size_t>(at)].kind != PartKind::text) {
            const Part& part = parts_[static_cast<std::size_t>(at)];
            // Passing the part's rectangle makes the tooltip disappear once the pointer leaves
            // that part.
            QToolTip::showText(help->globalPos(), part.text, this, part.rect);
        } else {
            QToolTip::hideText();
            // An ignored tooltip event is offered to the parent widget next.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

QRect GoalPaintedList::rectOf(const QString& key) const {
    auto it = index_.constFind(key);
    return it == index_.constEnd() ? QRect() : parts_[static_cast<std::size_t>(*it)].rect;
}

// An empty result means either an unknown key or a part without text.
QString GoalPaintedList::textOf(const QString& key) const {
    auto it = index_.constFind(key);
    return it == index_.constEnd() ? QString() : parts_[static_cast<std::size_t>(*it)].text;
}

// A text counts only if its whole rectangle lies within the keyed part: for a box 40 high, a text
// 20 high that starts at 30 is left out. The order is that of parts_.
QStringList GoalPaintedList::textsWithin(const QString& key) const {
    QStringList out;
    const QRect box = rectOf(key);
    if (box.isNull()) return out;
    for (const Part& part : parts_)
        if (part.kind == PartKind::text && box.contains(part.rect)) out << part.text;
    return out;
}

std::optional<GoalIconButton::Glyph> GoalPaintedList::glyphOf(const QString& key) const {
    auto it = index_.constFind(key);
    // The kind is checked so that the glyph field of a text or box is not reported as an icon.
    if (it == index_.constEnd() || parts_[static_cast<std::size_t>(*it)].kind != PartKind::button) return std::nullopt;
    return parts_[static_cast<std::size_t>(*it)].glyph;
}

QString GoalPaintedList::toolTipOf(const QString& key) const {
    auto it = index_.constFind(key);
    if (it == index_.constEnd() || parts_[static_cast<std::size_t>(*it)].kind != PartKind::button) return {};
    return parts_[static_cast<std::size_t>(*it)].text;
}

// Places the buttons from the right edge inwards. If x plus the total width is 100, done starts at
// 76, remove at 48 and edit at 20. Call it after appending the row's box, because later parts
// paint on top and win the hit test.
void appendGoalRowButtons(std::vector<GoalPaintedList::Part>& parts, const AppLocalizations& l10n, int x, int y,
                          const GoalRowButtons& b) {
    using Part = GoalPaintedList::Part;
    using Kind = GoalPaintedList::PartKind;
    // Right-aligned in the box, as the widget's stretch puts them.
    int at = x + GoalRowActions::totalWidth(b.showEdit);
    // The goal id keeps the keys of several rows apart: id 7 gives goal-row-done-7, an empty id
    // the bare goal-row-done.
    const QString doneKey =
        b.goalId.isEmpty() ? QStringLiteral("goal-row-done") : QStringLiteral("goal-row-done-") + b.goalId;
    Part done{.key = doneKey,
              .kind = Kind::button,
              .rect = QRect(at - 24, y, 24, 28),
              .text = l10n.goalsMarkAsDone(),
              .glyph = b.done ? GoalIconButton::Glyph::checkedCircle : GoalIconButton::Glyph::circle,
              .onClick = b.onToggleDone,
              .cursor = Qt::PointingHandCursor};
    at -= 24;
    Part remove{.key = b.deleteKey,
                .kind = Kind::button,
                .rect = QRect(at - 28, y, 28, 28),
                .text = l10n.goalsDelete(),
                .glyph = GoalIconButton::Glyph::remove,
                .onClick = b.onDelete,
                .cursor = Qt::PointingHandCursor};
    at -= 28;
    // The total width follows showEdit alone, so a missing handler drops the edit button without
    // moving the other two.
    if (b.showEdit && b.onEdit)
        parts.push_back({.key = b.editKey,
                         .kind = Kind::button,
                         .rect = QRect(at - 28, y, 28, 28),
                         .text = l10n.goalsEditGoal(),
                         .glyph = GoalIconButton::Glyph::edit,
                         .onClick = b.onEdit,
                         .cursor = Qt::PointingHandCursor});
    // Built from right to left but appended from left to right, which is the order that keys() and
    // the accessible children follow.
    parts.push_back(std::move(remove));
    parts.push_back(std::move(done));
}

// Follows the order of parts_, and a key that two parts share appears twice.
QStringList GoalPaintedList::keys() const {
    QStringList out;
    for (const Part& part : parts_)
        if (!part.key.isEmpty()) out << part.key;
    return out;
}

} // namespace zp
