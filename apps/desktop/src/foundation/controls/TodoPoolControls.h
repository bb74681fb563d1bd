#pragma once

#include "apps/desktop/src/foundation/controls/TodoPoolErrors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <exception>

namespace zp {

class Fade;

// The pool's small bordered button; disabled while it has nothing to run. Hover colours
// fade in.
class PoolButton : public QAbstractButton {
    Q_OBJECT
public:
    PoolButton(const QString& key, const QString& label, bool primary, QWidget* parent = nullptr);
    bool isPrimary() const { return primary_; }
    // Fill, label and border for the button's state.
    struct Colors {
        QColor fill, label, border;
    };
    Colors colors() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    bool primary_;
    Fade* hover_;
};

// The page title in the display face and a monospaced summary line under it.
class PoolHead : public QWidget {
    Q_OBJECT
public:
    PoolHead(const QString& title, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setSummary(const QString& summary);
    QString summary() const { return summary_->text(); }

private:
    void restyle();
    QLabel* heading_;
    QLabel* summary_;
};

// A full-width box with a faint line of text (the empty pool).
class PoolNote : public QLabel {
    Q_OBJECT
public:
    PoolNote(const QString& key, const QString& text, QWidget* parent = nullptr);

private:
    void restyle();
};

// The full-width error box of the pool page.
class PoolErrorBanner : public QLabel {
    Q_OBJECT
public:
    PoolErrorBanner(const QString& key, QWidget* parent = nullptr);

private:
    void restyle();
};

// The text colour of a label or button, from the theme tokens.
void setTextColor(QWidget* widget, const QColor& color);
// A small faint label above a form field.
QLabel* faintFieldLabel(const QString& text, QWidget* parent);

// The monospaced face of the summary line and the due column.
QFont poolMonoFont();

} // namespace zp
