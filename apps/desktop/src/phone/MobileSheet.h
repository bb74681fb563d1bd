#pragma once

#include <QDialog>
#include <QPalette>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The foot of an editing sheet.
struct MobileSheetFoot {
    QLabel* error;
    QPushButton* save;
    QPushButton* cancel;
};

// A bottom sheet: a modal dialog with a drawn drag handle (36 × 4) above its title, drawn inside
// the phone window (a child overlay, no window of its own) over a dim layer, as wide as the
// phone and standing on its bottom edge. A body taller than the phone scrolls between the title
// and the foot, which stays in view. A press on the dim layer rejects, as Escape does.
class MobileSheet : public QDialog {
    Q_OBJECT
public:
    MobileSheet(const QString& key, const QString& title, QWidget* parent);

    QLabel* titleLabel() const { return title_; }
    QVBoxLayout* body() const { return body_; }
    // Under the scrolling body, always in view: the sheet's Save / Close row goes here.
    QVBoxLayout* foot() const { return foot_; }
    QScrollArea* bodyScroll() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Adds the foot an editing sheet ends with: an error line, hidden while empty, then Cancel,
    // which closes the sheet, and a default Save running onSave. Keys: keyPrefix + "-error",
    // "-save" and "-cancel".
    MobileSheetFoot addSaveFoot(const QString& keyPrefix, const QString& saveText, bool flatCancel,
                                std::function<void()> onSave);

private:
    QLabel* title_;
    QScrollArea* scroll_;
    QVBoxLayout* body_;
    QVBoxLayout* foot_;
};

// Shows text on an error line, or hides the line when text is empty.
void showErrorLine(QLabel* line, const QString& text);

// What phone overlays hang on: the outermost language scope above context, which covers the
// phone window (else the window). Sheets and full pages are its children, so they never leave
// the phone and keep the scope's strings and the window's theme.
QWidget* phoneLayerOf(QWidget* context);

enum class PhoneOverlayFit { bottomSheet, fullPage };

// Makes dialog, a child of phoneLayerOf(...), an overlay inside the phone: no window of its own,
// placed again whenever the phone resizes, over a dim layer (bottom sheets) that takes the
// presses meant for the screens beneath, with the keyboard focus inside it while shown.
void keepInPhone(QDialog* dialog, PhoneOverlayFit fit);

// Keeps a phone overlay on the theme's palette with the background of the theme palette's role:
// Base for the card colour, Window for the paper, taken again whenever the parent's changes.
void followThemePalette(QWidget* window, QPalette::ColorRole background);

// Opens the sheet through the container's dialogs; it deletes itself when it closes.
void openMobileSheet(ProviderContainer& container, QWidget* context, QDialog* sheet);

} // namespace zp
