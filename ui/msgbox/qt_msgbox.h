// The message-box service on Qt: plain-text QMessageBox, the runtime's button
// sets, icons and default buttons.
#pragma once

#include <functional>

#include "msgbox/msgbox.h"

class QMessageBox;
class QWidget;

namespace ui {

class QtMessageBoxService : public MessageBoxService {
public:
    int show(std::string_view textCp1252, std::string_view captionCp1252, int style) override;
    // Called with the box right before it runs (tests press buttons from here).
    std::function<void(QMessageBox*)> aboutToShow;
};

// Builds the box for a style without running it.
QMessageBox* makeMessageBox(std::string_view textCp1252, std::string_view captionCp1252, int style,
                            QWidget* parent = nullptr);
// The runtime's result for the button the box ended with.
int messageBoxResult(QMessageBox* box);

}  // namespace ui
