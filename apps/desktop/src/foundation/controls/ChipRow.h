#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

class Fade;
class FocusRing;

struct ChipOption {
    QString value;
    QString label;
};

// One chip: focusable, tapped by a click or Space / Return / keypad Enter.
class ChipButton : public QWidget {
    Q_OBJECT
public:
    ChipButton(const ChipOption& option, QWidget* parent);
    const ChipOption& option() const { return option_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void setLabel(const QString& label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    ChipOption option_;
    bool selected_ = false;
    bool hovered_ = false;
    Fade* hoverFade_;
    Fade* selectFade_;
};

// A wrapping row of chips for a single or multiple choice among text values. It holds no value
// of its own: every tap reports the new set, and the caller sets the selection it wants shown.
class ChipRow : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const QSet<QString>&)>;
    ChipRow(std::vector<ChipOption> options, QSet<QString> selected, bool multiple, Changed onChanged,
            QWidget* parent = nullptr);

    // The set a tap on value reports: multiple choice toggles it, single choice leaves only it.
    static QSet<QString> toggled(const QSet<QString>& selected, const QString& value, bool multiple);

    void setSelected(const QSet<QString>& selected);
    const QSet<QString>& selected() const { return selected_; }
    // New labels for the same values (a language switch).
    void setLabels(const std::vector<ChipOption>& options);
    // The chip of a value (object name "chip-" + value), or none.
    ChipButton* chip(const QString& value) const;

private:
    void toggle(const ChipOption& option);

    std::vector<ChipOption> options_;
    QSet<QString> selected_;
    bool multiple_;
    Changed onChanged_;
    std::vector<ChipButton*> chips_;
};

} // namespace zp
