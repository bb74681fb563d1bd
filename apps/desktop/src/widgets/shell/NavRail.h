#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

class AppLocalizations;

struct ShellNavItem {
    QString id;
    QString label;
    bool operator==(const ShellNavItem&) const = default;
};

// The nine main pages in rail order, labelled in the table's language.
std::vector<ShellNavItem> shellNavItemsFor(const AppLocalizations& l10n);

using NavSelected = std::function<void(const QString& navId)>;

// One entry of the rail: icon and label; a button marked checked when it is the current page.
class NavRow : public QAbstractButton {
    Q_OBJECT
public:
    NavRow(const ShellNavItem& item, bool current, NavSelected onSelected, QWidget* parent = nullptr);
    QString navId() const { return id_; }
    bool isCurrent() const { return current_; }
    bool hovered() const { return hovered_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    NavRow(QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The checked state shows the current page; a press never toggles it.
    void nextCheckState() override {}

    QString id_;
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
    bool hasSubtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool subtitle_;
    bool underline_;
};

// The page switcher: a column at the left edge, or a bar across the top.
class NavRail : public QWidget {
    Q_OBJECT
public:
    NavRail(const std::vector<ShellNavItem>& items, const QString& currentNav, NavSelected onSelected, bool bar,
            QWidget* parent = nullptr);
    bool isBar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool bar_;
};

} // namespace zp
