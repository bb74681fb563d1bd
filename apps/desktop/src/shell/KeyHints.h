#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace zp {

class AppLocalizations;

// One line of the shortcuts panel: the key labels and what they do.
struct ShellKeyHint {
    QStringList keys;
    QString description;
    bool operator==(const ShellKeyHint&) const = default;
};

// The ten default hints in the table's language.
std::vector<ShellKeyHint> shellKeyHintsFor(const AppLocalizations& l10n);

// One key label, drawn as a key seen from the front.
class KeyCap : public QWidget {
    Q_OBJECT
public:
    explicit KeyCap(const QString& label, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};

// A column of hint rows: the caps, then the wrapping description.
class KeyHintList : public QWidget {
    Q_OBJECT
public:
    explicit KeyHintList(const std::vector<ShellKeyHint>& hints, QWidget* parent = nullptr);
    // Rows for other hints (another language); the list itself stays where it is.
    void setHints(const std::vector<ShellKeyHint>& hints);

private:
    std::vector<ShellKeyHint> hints_;
};

} // namespace zp
