#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QLineEdit>

namespace zp {

// Goal rows painted by one widget instead of a widget per cell: a change rebuilds plain parts,
// a paint draws only the parts in the exposed area, and texts come laid out from GoalTextCache.
// Every part that had an element key keeps it, so the page and tests reach cells and buttons by
// key (textOf, rectOf, click at rectOf). The one inline editor is a real child line edit.
class GoalPaintedList : public QWidget {
    Q_OBJECT
public:
    enum class PartKind { box, text, button, rule };
    struct Part {
        QString key;
        PartKind kind = PartKind::box;
        QRect rect;
        QString text; // shown by a text, the tooltip of a button
        GoalText role = GoalText::meta;
        bool wrap = false;
        GoalIconButton::Glyph glyph{};
        std::function<void()> onClick;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        // A box: washed while hovered, its text as tooltip, and a drag that starts from it.
        bool washOnHover = false;
        std::function<void()> onDrag;
    };

    bool hasPart(const QString& key) const { return index_.contains(key); }
    // Null when there is no such part.
    QRect rectOf(const QString& key) const;
    QString textOf(const QString& key) const;
    // The texts lying inside the part of this key, top to bottom.
    QStringList textsWithin(const QString& key) const;
    std::optional<GoalIconButton::Glyph> glyphOf(const QString& key) const;
    QString toolTipOf(const QString& key) const;
    QStringList keys() const;
    // The keyed texts and buttons, for screen readers: a painted part has no widget to name.
    struct Announced {
        QString key;
        QString name;
        QRect rect;
        bool pressable = false;
    };
    std::vector<Announced> announcedParts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit GoalPaintedList(QWidget* parent);

    // Lays every part out for a width and gives the height they take; parts may be null to
    // measure only.
    virtual int arrange(int width, std::vector<Part>* parts) const = 0;
    // The data changed: lay out again at the present width.
    void relayout();
    // The font of a text role in this widget, fixed until the next relayout.
    const QFont& fontOf(GoalText role) const;
    // The inline editor stands over the box part with its object name as key.
    void setEditor(QLineEdit* editor);
    QLineEdit* editor() const { return editor_; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int interactiveAt(const QPoint& pos) const;
    void applyLayout(int width);
    void setHovered(int index);

    std::vector<Part> parts_;
    QHash<QString, int> index_;
    int laidWidth_ = -1;
    mutable QHash<int, int> heights_;
    mutable std::optional<std::array<QFont, 7>> fonts_;
    int hovered_ = -1;
    int pressed_ = -1;
    QPoint pressAt_;
    QPointer<QLineEdit> editor_;
};

// The edit, delete and done buttons of a goal row as parts, in a box of GoalRowActions'
// width at (x, y): the same keys, tooltips and glyphs as the widget.
struct GoalRowButtons {
    QString editKey, deleteKey, goalId;
    bool done = false;
    bool showEdit = false;
    std::function<void()> onEdit, onDelete, onToggleDone;
};
void appendGoalRowButtons(std::vector<GoalPaintedList::Part>& parts, const AppLocalizations& l10n, int x, int y,
                          const GoalRowButtons& buttons);

} // namespace zp
