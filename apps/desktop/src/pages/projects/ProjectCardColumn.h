#pragma once

#include "core_data/stores/ProjectStore.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zp {

class ProjectCard;

// The cards of the projects page, one under the other. A card is built only once it comes near
// the part of the page that is on screen; until then it stands as a gap of its expected height,
// so that a page of thousands of tasks costs what it shows.
class ProjectCardColumn : public QWidget {
    Q_OBJECT
public:
    using Make = std::function<ProjectCard*(const std::string& projectId, QWidget* parent)>;
    // Hands a card its project's current row; divider is true below the first card.
    using Present = std::function<void(ProjectCard* card, const std::string& projectId, bool divider)>;
    ProjectCardColumn(Make make, Present present, QWidget* parent);

    // The projects in list order; built cards of listed projects are kept and presented again.
    void setProjects(const std::vector<ProjectRow>& projects, const std::map<std::string, int>& plannedDays);
    ProjectCard* cardOf(const std::string& projectId) const;
    bool allBuilt() const;
    int builtCount() const;
    int count() const { return static_cast<int>(slots_.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Placement;
    struct Slot {
        std::string id;
        int lines = 0;
        int plannedDays = 0;
        QPointer<ProjectCard> card;
        int height = 0;
    };

    void buildShown();
    // Heights of built cards from their layouts, of the others from the learned sizes; true
    // when the total changed.
    bool measure();
    void place();
    int estimate(const Slot& slot) const;
    int heightOf(ProjectCard* card) const;
    void learn(const Slot& slot, int height);
    QRect shownArea() const;
    void watchAncestors();
    void relayout();
    void scheduleMeasure();

    Make make_;
    Present present_;
    std::vector<Slot> slots_;
    std::map<std::string, std::size_t> indexOf_;
    std::vector<QPointer<QWidget>> watched_;
    int total_ = 0;
    // Learned from built cards: a task line, and what a card holds besides its lines.
    int lineHeight_ = 0;
    int baseHeight_ = 0;
    // "Planned …" labels: the width of one and the height of one wrapped row, per font.
    mutable int plannedWidth_ = 0;
    mutable int plannedRow_ = 0;
    bool measurePending_ = false;
    bool building_ = false;
};

} // namespace zp
