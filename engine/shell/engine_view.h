// The engine's window: the main frame "Mt_rs" with form 101.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include "engine_core.h"

namespace engine {

// Form 101 places are in dialog units: 1.5 px across, 1.625 px down.
QRect dialogUnitsToPixels(int x, int y, int w, int h);

class Mt_rsView : public QWidget {
public:
    explicit Mt_rsView(EngineCore& core, QWidget* parent = nullptr);
    // Null when no label has that id; the buttons and the group box are not labels, so their ids
    // give null too.
    QLabel* item(int id) const;
    QPushButton* button(int id) const;
    void setCommandFile(const QString& text);
    void setDebugText(const QString& text);

private:
    // Held by reference and used at each click, so the core must outlive the view.
    EngineCore& core_;
};

class CAboutBox : public QDialog {
public:
    explicit CAboutBox(QWidget* parent = nullptr);
};

class CMainFrame : public QMainWindow {
public:
    explicit CMainFrame(EngineCore& core, QWidget* parent = nullptr);
    Mt_rsView* view() const { return view_; }
    static constexpr QPoint kPlace{0, 400};
    // Leaves room for form 101, whose group box ends at pixel 376 across (8 + 368).
    static constexpr QSize kSize{455, 340};

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void place();
    // A child of the frame, which deletes it.
    Mt_rsView* view_;
};

}  // namespace engine
