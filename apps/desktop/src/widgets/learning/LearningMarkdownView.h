#pragma once

#include "apps/desktop/src/learning/LearningImageFetch.h"
#include "apps/desktop/src/learning/LearningMarkdown.h"

#include <QWidget>

#include <vector>

namespace zp {

// Draws a handout section's blocks in a column that fills the width, each keyed
// "md-block-<index>". Handout text is always plain text with styled runs, never markup.
class LearningMarkdownView : public QWidget {
    Q_OBJECT
public:
    explicit LearningMarkdownView(std::vector<LearningMarkdownBlock> blocks,
                                  LearningImageFetch fetch = LearningImageFetch::standard(), QWidget* parent = nullptr);

    const std::vector<LearningMarkdownBlock>& blocks() const { return blocks_; }
    // The space above a block: 12 between blocks, more after and before headings, none first.
    static int gapAbove(const std::vector<LearningMarkdownBlock>& blocks, std::size_t index);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::vector<LearningMarkdownBlock> blocks_;
    std::vector<QWidget*> blockViews_;
    bool laidOutShown_ = false;
};

} // namespace zp
