#pragma once

#include "apps/desktop/src/foundation/controls/ShellNavIcons.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

class AppLocalizations;
class ShellLabel;

// One row of the rail, handed in by whoever assembles the shell: the rail knows no pages.
struct NavEntry {
    QString id;
    ShellNavIcon icon = ShellNavIcon::circle;
    // The row's text in a table's language.
    QString (*text)(const AppLocalizations&) = nullptr;
    // The digit of Ctrl+digit; 0: no shortcut.
    int shortcutDigit = 0;
};

using NavSelected = std::function<void(const QString& navId)>;

// One entry of the rail: icon and label; a button marked checked when it is the current page.
class NavRow : public QAbstractButton {
    Q_OBJECT
public:
    NavRow(const NavEntry& entry, const QString& label, bool current, NavSelected onSelected,
           QWidget* parent = nullptr);
    QString navId() const { return id_; }
    bool isCurrent() const { return current_; }
    bool hovered() const { return hovered_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setCurrent(bool current);
    void setLabel(const QString& label);

protected:
    NavRow(QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The checked state shows the current page; a press never toggles it.
    void nextCheckState() override {}

    QString id_;
    ShellNavIcon icon_ = ShellNavIcon::circle;
    bool current_ = false;
    bool hovered_ = false;
};

// The settings entry at the end of the rail; never drawn as current.
class SettingsRow : public NavRow {
    Q_OBJECT
public:
    SettingsRow(const QString& label, NavSelected onSelected, QWidget* parent = nullptr);
};

// The program's name, with the Chinese subtitle in the column.
class ShellBrand : public QWidget {
    Q_OBJECT
public:
    ShellBrand(const AppLocalizations& l10n, bool subtitle, bool underline, QWidget* parent = nullptr);
    bool hasSubtitle() const;
    // The title of the table; the subtitle shows only under the Chinese one.
    void relabel(const AppLocalizations& l10n);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool subtitleWanted_;
    bool underline_;
    ShellLabel* title_;
    ShellLabel* subtitle_ = nullptr;
};

// The page switcher: a column at the left edge, or a bar across the top. It lives as long as
// the shell; changing the mode lays its rows out anew (their hover flags start over).
class NavRail : public QWidget {
    Q_OBJECT
public:
    NavRail(std::vector<NavEntry> entries, const QString& currentNav, NavSelected onSelected, bool bar,
            QWidget* parent = nullptr);
    bool isBar() const { return bar_; }

    void setBar(bool bar);
    void setCurrent(const QString& navId);
    void setOnSelected(NavSelected onSelected) { onSelected_ = std::move(onSelected); }
    const std::vector<NavEntry>& entries() const { return entries_; }
    // The rows', the settings row's and the brand's texts from another table.
    void relabel(const AppLocalizations& l10n);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void select(const QString& navId);

    std::vector<NavEntry> entries_;
    QString current_;
    NavSelected onSelected_;
    bool bar_;
    QWidget* content_ = nullptr;
};

} // namespace zp
