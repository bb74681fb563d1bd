#pragma once

#include "apps/desktop/src/foundation/controls/PaintedRowList.h"
#include "core_data/repositories/LearningRepository.h"
#include "core_db/tables/LearningPlanTables.h"
#include "core_db/tables/LearningTables.h"

#include <QFont>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp {

class ProviderContainer;

// One material of the resource section: the material, the name of its category and the first
// of its active plans.
struct LearningMaterialCard {
    LearningMaterialData material;
    std::optional<std::string> categoryName;
    std::optional<LearningPlanData> activePlan;
};

// The resource section's material cards painted by one widget: title, category chip, size, the
// progress of the card's plan, and the add-to-plan, download and favourite glyphs. A card's
// section count and plan progress are read only once it is drawn or asked for, so a library of
// hundreds of materials costs what is on screen. Every text and glyph keeps the key its widget
// had (rectOf, textOf, toolTipOf). Keyboard: Up and Down (Home, End) choose the card, Left and
// Right its glyph, Return, Enter or Space press it.
class LearningMaterialCardView : public PaintedRowList {
    Q_OBJECT
public:
    explicit LearningMaterialCardView(ProviderContainer& container, QWidget* parent = nullptr);

    void setCards(std::vector<LearningMaterialCard> cards);
    int cardCount() const { return int(cards_.size()); }
    bool downloading(const std::string& materialId) const { return downloading_.count(materialId) > 0; }

    bool hasKey(const QString& key) const;
    // Null when no card holds that key.
    QRect rectOf(const QString& key) const;
    QString textOf(const QString& key) const;
    QString toolTipOf(const QString& key) const;
    bool isEnabled(const QString& key) const;
    QFont fontOf(const QString& key) const;
    int currentCard() const { return currentRow(); }
    int currentButton() const { return currentButton_; }

    int paintedRowCount() const override { return cardCount(); }
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override { return cardRect(row); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    int partAt(int row, QPoint pos) const override;
    void hoverChanged(PaintedHit before, PaintedHit now) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum Part { card = -1, title = -2, chip = -3, meta = -4, progress = -5, inPlan = -6 };
    struct Hit {
        int card = -1;
        int part = card; // a glyph (0 add, 1 download, 2 favourite) or a Part
    };
    struct Glyph {
        QString text;
        QString toolTip;
        bool enabled = true;
        bool accent = false;
    };

    QFont fontFor(int part) const;
    int lineHeight(int part, const QString& text) const;
    int partHeight(int card, int part) const;
    int metaRowHeight(int card) const;
    int chipPadding() const;
    int cardHeight(int card) const;
    QRect cardRect(int card) const;
    QRect glyphRect(int card, int glyph) const;
    QRect partRect(int card, int part) const;
    Glyph glyph(int card, int glyph) const;
    QString partText(int card, int part) const;
    QString keyOf(int card, int part) const;
    Hit find(const QString& key) const;
    // The base's hit, a glyph being its part less one.
    static Hit hitOf(PaintedHit hit) { return hit.valid() ? Hit{hit.row, hit.part > 0 ? hit.part - 1 : card} : Hit{}; }
    Hit hitAt(QPoint pos) const { return hitOf(PaintedRowList::hitAt(pos)); }
    void place();
    void relayout();
    void setCurrent(int card, int glyph);
    void press(int card, int glyph);

    int sectionCount(const std::string& materialId) const;
    std::optional<LearningPlanProgress> planProgress(const std::string& planId) const;

    void openDialog(const LearningMaterialData& material);
    void toggleFavorite(const LearningMaterialData& material);
    void download(const LearningMaterialCard& card);

    ProviderContainer& container_;
    std::vector<LearningMaterialCard> cards_;
    std::vector<int> tops_; // each card's top, and the end after the last
    std::set<std::string> downloading_;
    // Read on first use; a listened change drops the entry.
    mutable std::map<std::string, int> sectionCounts_;
    mutable std::map<std::string, std::optional<LearningPlanProgress>> progress_;
    mutable std::set<std::string> listened_;
    // A line's height by part and by whether it needs the CJK face, whose lines are taller.
    mutable std::map<std::pair<int, bool>, int> lineHeights_;
    Hit pressed_;
    int currentButton_ = -1;
};

} // namespace zp
