#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace zp {

class AppLocalizations;
class ShellLabel;

// A page that is not built yet: only its title, in the current language.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    using Title = std::function<QString(const AppLocalizations&)>;
    PlaceholderPage(const QString& key, Title title, QWidget* parent = nullptr);
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    Title titleOf_;
    ShellLabel* title_;
};

} // namespace zp
