#pragma once

#include "core_data/stores/GoalStore.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <map>
#include <optional>
#include <set>
#include <vector>

class QGridLayout;
class QFrame;

namespace zp {

class AppLocalizations;
class UiTimer;
class ProviderContainer;
class ShellLabel;

// One text of the positioning panel, kept as the title of a brand goal of its facet.
struct PositionItem {
    QString code;
    GoalFacet facet;
    QString title;
    QString hint;
    std::vector<QString> tags;
};
// The four items in panel order, in the language of the table.
std::vector<PositionItem> positionItems(const AppLocalizations& l10n);

// Three lines high; Enter submits instead of breaking the line.
class PositionInput : public QPlainTextEdit {
public:
    PositionInput(std::function<void()> onSubmit, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onSubmit_;
};

// "Personal Positioning": values, strengths, unique value and proof, each the title of one
// brand goal. It saves on Enter and on a picked tag, never on focus loss.
class GoalPositionPanel : public QWidget {
    Q_OBJECT
public:
    GoalPositionPanel(ProviderContainer& container, const AppLocalizations& l10n, QWidget* parent = nullptr);
    ~GoalPositionPanel() override;

    PositionInput* input(const QString& code) const { return inputs_.at(code); }
    void submit(const QString& code);
    void pickTag(const QString& code, const QString& tag);
    bool hasTag(const QString& code, const QString& tag) const;

    // The tag bubble of an item with a tag library; a pinned one ignores the hover timer.
    void openTags(const QString& code, bool pinned);
    void closeTags();
    QWidget* tagsBubble() const { return tagsBubble_; }
    std::optional<QString> tagsCode() const { return tagsCode_; }
    bool tagsPinned() const { return tagsPinned_; }
    void scheduleTagsHide();
    void cancelTagsHide();
    void openHint(const QString& code);
    void closeHint();
    void scheduleHintHide();
    void cancelHintHide();
    QWidget* hintBubble() const { return hintBubble_; }
    bool appHooked() const { return hooked_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload(bool fill, const std::optional<QString>& fillCode);
    void save(const PositionItem& item, bool clearInput);
    void showStatus();
    void arrange();
    void relabel();
    std::vector<QString> mergedTags(const QString& code) const;
    const PositionItem& itemFor(const QString& code) const;

    ProviderContainer& container_;
    const AppLocalizations* l10n_;
    std::vector<PositionItem> items_;
    std::map<QString, PositionInput*> inputs_;
    std::map<QString, ShellLabel*> statusLines_;
    std::map<QString, QWidget*> itemBoxes_;
    std::map<QString, GoalRow> goals_;
    std::optional<QString> savedCode_;
    std::optional<QString> failedCode_;
    std::optional<QString> error_;
    std::set<QString> saving_;
    QGridLayout* grid_ = nullptr;
    bool columns_ = false;

    QFrame* buildTagsBubble(const QString& code);
    std::map<QString, ShellLabel*> labels_;
    ShellLabel* heading_ = nullptr;
    QFrame* tagsBubble_ = nullptr;
    std::optional<QString> tagsCode_;
    bool tagsPinned_ = false;
    bool hooked_ = false;
    UiTimer* tagsHideTimer_ = nullptr;
    QFrame* hintBubble_ = nullptr;
    std::optional<QString> hintCode_;
    UiTimer* hintHideTimer_ = nullptr;
};

} // namespace zp
