#pragma once

#include "apps/desktop/src/state/learning/LearningImageFetch.h"
#include "apps/desktop/src/state/learning/LearningMarkdown.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractScrollArea;

namespace zp {

// Draws a handout section's blocks in a column that fills the width, each keyed
// "md-block-<index>". Handout text is always plain text with styled runs, never markup.
// One painted widget: only blocks near what is on screen are laid out; the heights of the
// others are estimated until they come near, and what the reader looks at stays in place
// when an estimate above it turns out wrong.
class LearningMarkdownView : public QWidget {
    Q_OBJECT
public:
    explicit LearningMarkdownView(std::vector<LearningMarkdownBlock> blocks,
                                  LearningImageFetch fetch = LearningImageFetch::standard(), QWidget* parent = nullptr);
    ~LearningMarkdownView() override;

    const std::vector<LearningMarkdownBlock>& blocks() const { return blocks_; }
    // The space above a block: 12 between blocks, more after and before headings, none first.
    static int gapAbove(const std::vector<LearningMarkdownBlock>& blocks, std::size_t index);

    static QString blockKey(std::size_t index);
    // The block's place in the view at the current width, its text laid out for it; null when
    // there is no such block.
    QRect blockRect(std::size_t index);
    // The block keyed so, or -1.
    int blockIndexOf(const QString& key) const;
    // The last block starting at or above y.
    std::size_t blockIndexAt(int y) const { return blockAt(y); }
    // Blocks whose text is laid out at the current width (the rest are estimates).
    std::size_t laidOutBlocks() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Item;
    // Lays out what is on screen and a little around it, or with wide a screen ahead and behind.
    void settle(bool wide = false);
    void scheduleSettle();
    void watchScrollArea();
    QRect visibleRect() const;
    // Lays out the blocks meeting [top, bottom) at the current width; true when a height changed.
    bool layOutRange(int top, int bottom);
    bool layOutBlock(std::size_t index);
    void placeFrom(std::size_t index);
    std::size_t blockAt(int y) const;
    void imageArrived(std::size_t index, const QImage& image);

    std::vector<LearningMarkdownBlock> blocks_;
    LearningImageFetch fetch_;
    std::vector<std::unique_ptr<Item>> items_;
    // At width_: each block's top (its gap above included before it) and the total at the end.
    std::vector<int> tops_;
    std::vector<int> heights_;
    int width_ = -1;
    QPointer<QAbstractScrollArea> scrollArea_;
    bool settling_ = false;
    bool settlePending_ = false;
    std::uint64_t styleGeneration_ = 1;
    ThemeTokens tokens_;
    double scale_ = 1.0;
};

} // namespace zp
