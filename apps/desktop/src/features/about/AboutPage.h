#pragma once

#include <QWidget>

#include <array>
#include <memory>

class QPropertyAnimation;
class QScrollArea;

namespace zp {

class AboutPageState;
class OutlineButton;
class ProviderContainer;
class ShellLabel;

// The settings page's "about" tab: introduction, version and release check, recent changes,
// privacy, repository, developer, other software and licences, with a table of contents that
// scrolls the enclosing scroll area to each section.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSectionCount = 7;
    static constexpr int kScrollMillis = 200;

    AboutPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~AboutPage() override;

    AboutPageState& state() { return *state_; }
    // Brings section index's title to the top of the nearest enclosing scroll area.
    void scrollToSection(int index);
    QPropertyAnimation* scrollAnimation() const { return scroll_; }
    QWidget* sectionAnchor(int index) const;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relabel();
    void render();
    QScrollArea* enclosingScrollArea() const;

    std::unique_ptr<AboutPageState> state_;
    QPropertyAnimation* scroll_;
    ShellLabel* title_;
    ShellLabel* intro_;
    std::array<QWidget*, kSectionCount> tocEntries_{};
    std::array<ShellLabel*, kSectionCount> anchors_{};
    ShellLabel* version_;
    OutlineButton* check_;
    OutlineButton* upgrade_;
    ShellLabel* upgradeReason_;
    ShellLabel* result_;
    OutlineButton* copyResult_;
    OutlineButton* openReleases_;
    ShellLabel* changelog_;
    ShellLabel* privacy_;
    ShellLabel* repoUrl_;
    OutlineButton* openRepo_;
    OutlineButton* copyRepo_;
    ShellLabel* developer_;
    ShellLabel* developerLine_;
    OutlineButton* openDeveloper_;
    ShellLabel* otherSoftware_;
    ShellLabel* licenses_;
};

} // namespace zp
